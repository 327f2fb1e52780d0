"""The plug-in's own files where the disk is full or a folder is read-only: a write that cannot be done whole
reports failure and leaves the old file as it was, and no preset is ever lost.

Each case runs mivo-data-files (MIVO_DATA_FILES), which writes and lists the files as the plug-in does, in a mount
namespace of its own: there the data folder lies on a small tmpfs, or a folder is bound read-only. Root makes the
namespace as it is; another user inside a user namespace of its own, where it may mount as well.
"""

import json
import os
import subprocess
import tempfile
import unittest

DATA_FILES = os.environ.get("MIVO_DATA_FILES", "")
NAMESPACE = ["unshare", "--mount"] if os.getuid() == 0 else ["unshare", "--user", "--map-root-user", "--mount"]
PAGE = 4096

# Shell functions for the scripts: the program, and filling the tmpfs to its last page.
PRELUDE = r"""
set -eu
files() { "$MIVO_DATA_FILES" "$@"; }
fill_disk() { cat /dev/zero > "$HOME/.config/filler" 2> /dev/null || true; }
free_one_page() { truncate -s -4096 "$HOME/.config/filler"; }
keep() { cp -a "$HOME/.config/BRALOM/Mivo1" "$OUT/$1"; }
"""


def _can_make_mount_namespaces():
    result = subprocess.run([*NAMESPACE, "/bin/sh", "-c", "mount -t tmpfs tmpfs /mnt"], capture_output=True,
                            timeout=60)
    return result.returncode == 0


def _succeeded(result):
    """Whether a run of the program wrote what it was asked to."""
    return result["ok"] if "ok" in result else all(saved["ok"] for saved in result["saved"])


def _contents(folder):
    """Every file under the folder by its path there, with its bytes."""
    found = {}
    for parent, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(parent, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


class DataFilesTestCase(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.path.isfile(DATA_FILES), "MIVO_DATA_FILES must name the built mivo-data-files")
        if not _can_make_mount_namespaces():
            self.skipTest(f"cannot make a mount namespace ({' '.join(NAMESPACE)})")
        scratch = tempfile.TemporaryDirectory(prefix="mivo-data-files-test-")
        self.addCleanup(scratch.cleanup)
        self.home = scratch.name
        self.out = os.path.join(self.home, "out")
        os.makedirs(os.path.join(self.home, ".config"))
        os.makedirs(self.out)
        self.data = os.path.join(self.home, ".config", "BRALOM", "Mivo1")

    def in_namespace(self, script):
        """Runs the shell script in the namespace; returns what the program printed, one JSON value a line."""
        env = {**os.environ, "HOME": self.home, "OUT": self.out, "MIVO_DATA_FILES": DATA_FILES}
        result = subprocess.run([*NAMESPACE, "/bin/sh", "-c", PRELUDE + script], env=env, capture_output=True,
                                text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        return [json.loads(line) for line in result.stdout.splitlines()]

    def on_small_disk(self, script):
        """The script with the data folder on a tmpfs of 64 KiB; the script keeps what it wants to see (keep)."""
        return self.in_namespace('mount -t tmpfs -o size=64k tmpfs "$HOME/.config"\n' + script)

    def kept(self, name):
        return _contents(os.path.join(self.out, name))


class FullDiskTest(DataFilesTestCase):
    def test_writes_on_a_full_disk_fail_and_leave_every_file_as_it_was(self):
        results = self.on_small_disk("""
            files tooltips off
            files favourites factory.drift user-1
            files save 1 '["Pads"]'
            keep before
            fill_disk
            files tooltips on
            files favourites factory.drift user-1 user-2
            files save 2 '["Pads"]'
            keep after
        """)
        self.assertEqual([_succeeded(result) for result in results], [True] * 3 + [False] * 3)

        kept = self.kept("before")
        self.assertEqual(kept["settings.json"], b'{"tooltips": false}')
        self.assertEqual(json.loads(kept["favorites.json"])["ids"], ["factory.drift", "user-1"])
        self.assertIn(b'seed="1"', kept["Presets/User/Pads.mivopreset"])
        self.assertEqual(self.kept("after"), kept, "no file changed, none was emptied, no temporary file is left")

    def test_a_write_that_finds_room_for_only_part_of_the_file_fails(self):
        # More favourites than one page holds: the disk takes the first page and then is full.
        many = [f"user-{n:04d}-{'x' * 32}" for n in range(200)]
        self.assertGreater(len(json.dumps(many)), 2 * PAGE)
        results = self.on_small_disk(f"""
            files favourites factory.drift
            keep before
            fill_disk
            free_one_page
            files favourites {' '.join(many)}
            keep after
        """)
        self.assertEqual([_succeeded(result) for result in results], [True, False])
        self.assertEqual(self.kept("after"), self.kept("before"))
        self.assertEqual(json.loads(self.kept("after")["favorites.json"])["ids"], ["factory.drift"])


def _preset(preset_id, name):
    return f'<Mivo1Preset id="{preset_id}" name="{name}"><Params/></Mivo1Preset>'


class ReadOnlyOlderFolderTest(DataFilesTestCase):
    def test_presets_that_cannot_leave_the_older_folder_stay_there_and_are_listed(self):
        legacy = os.path.join(self.data, "User Presets")
        folder = os.path.join(self.data, "Presets", "User")
        for where, preset_id in ((legacy, "older"), (folder, "newer")):
            os.makedirs(where)
            with open(os.path.join(where, "Pads.mivopreset"), "w") as f:
                f.write(_preset(preset_id, "Pads"))
        before = _contents(self.data)

        # The browser scans on every opening.
        results = self.in_namespace("""
            legacy="$HOME/.config/BRALOM/Mivo1/User Presets"
            mount --bind "$legacy" "$legacy"
            mount -o remount,bind,ro "$legacy"
            files list
            files list
        """)
        for result in results:
            self.assertEqual(sorted((p["id"], p["file"]) for p in result["presets"]),
                             [("newer", "Presets/User/Pads.mivopreset"), ("older", "User Presets/Pads.mivopreset")])
        self.assertEqual(_contents(self.data), before)


if __name__ == "__main__":
    unittest.main()
