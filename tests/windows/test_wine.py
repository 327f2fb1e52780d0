"""The Windows build under Wine against the Linux build: the same plug-in, sound, phrase files and states.

tools/test-windows.sh runs this with a virtual display, a fresh Wine prefix and these variables: MIVO_WINE (the
wine64 loader), MIVO_WINDOWS_HOST and MIVO_WINDOWS_BUNDLE (mivo-host.exe and the DLL inside Mivo1.vst3, which is
what JUCE's Windows host loads), MIVO_LINUX_HOST and MIVO_LINUX_BUNDLE, and each build's mivo-phrase-dump
(MIVO_WINDOWS_PHRASE_DUMP, MIVO_LINUX_PHRASE_DUMP), which writes the phrase's MIDI file for a saved state, and
mivo-data-files (MIVO_WINDOWS_DATA_FILES, MIVO_LINUX_DATA_FILES), which writes and lists the plug-in's own files.
It runs them side by side (side_by_side.py) in the prefix's one session.
"""

import concurrent.futures
import contextlib
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "host"))
from hostlib import plugin_xml, read_wav  # noqa: E402
from xdisplay import colour_count, png_size  # noqa: E402

WINE = os.environ.get("MIVO_WINE", "")
BUILDS = {
    "linux": ([os.environ.get("MIVO_LINUX_HOST", "")], os.environ.get("MIVO_LINUX_BUNDLE", "")),
    "windows": ([WINE, os.environ.get("MIVO_WINDOWS_HOST", "")], os.environ.get("MIVO_WINDOWS_BUNDLE", "")),
}
PHRASE_DUMPS = {
    "linux": [os.environ.get("MIVO_LINUX_PHRASE_DUMP", "")],
    "windows": [WINE, os.environ.get("MIVO_WINDOWS_PHRASE_DUMP", "")],
}
DATA_FILES = {
    "linux": [os.environ.get("MIVO_LINUX_DATA_FILES", "")],
    "windows": [WINE, os.environ.get("MIVO_WINDOWS_DATA_FILES", "")],
}
OTHER = {"linux": "windows", "windows": "linux"}

# Windows programs at once: a handful keeps the session busy without taking the cores that the rest of the test
# command uses.
WINE_SLOTS = threading.BoundedSemaphore(4)

# The largest difference allowed between the builds' renders, in steps of the 24-bit WAV files: the arithmetic is
# the same on both, but the maths libraries of glibc and MinGW may round a coefficient differently.
TOLERANCE_STEPS = 1

# Held chords, tempo, preset, block sizes and settings. The phrase dump holds the same keys at the same tempo and
# time signature over the state saved after the render.
RENDERS = [
    ("default preset", ["--note", "60:100:0:16", "--note", "64:100:0:16", "--note", "67:100:0:16"]),
    ("preset 3 at 128 bpm in blocks of 480", ["--program", "3", "--tempo", "128", "--block", "480",
                                               "--note", "57:110:0:16", "--note", "64:90:0:16"]),
    ("preset 12 at 93 bpm in 3/4, small blocks", ["--program", "12", "--tempo", "93", "--timesig", "3/4",
                                                   "--block", "64", "--note", "48:80:0:16", "--note", "62:127:0:16",
                                                   "--note", "69:60:0:16"]),
    ("parameters set by the host, varying blocks", ["--tempo", "75", "--block", "1,4096,333,17",
                                                    "--param", "Leap=0.77", "--param", "Density=0.9",
                                                    "--param", "Division=1", "--note", "36:100:0:16"]),
    ("preset 20 with parameters, varying blocks", ["--program", "20", "--tempo", "75", "--block", "1,4096,333,17",
                                                   "--param", "Leap=0.77", "--param", "Density=0.9",
                                                   "--param", "Division=1", "--note", "36:100:0:16"]),
    ("preset 7, 44.1 kHz, eight roots", ["--program", "7", "--rate", "44100", "--tempo", "140"]
     + [arg for key in range(40, 88, 6) for arg in ("--note", f"{key}:100:0:16")]),
]


def _phrase_dump_arguments(render_args):
    """The tempo, time signature and keys (with their velocities) of a render, as the phrase dump takes them."""
    dump_args = []
    for option, value in zip(render_args, render_args[1:]):
        if option in ("--tempo", "--timesig"):
            dump_args += [option, value]
        elif option == "--note":
            dump_args += [option, ":".join(value.split(":")[:2])]
    return dump_args


def run(command, timeout, **options):
    """Runs a program to its end and returns its result, with its output as text.

    The output goes to files, not pipes: a Windows program may start the session's desktop process, which keeps the
    handles it inherited, so that a pipe would stay open until the desktop closes, long after the program ended.

    Once a Windows program's last thread has ended, Wine's server gives its Unix process a few milliseconds to go
    and then kills it. On a busy machine a program that had done all its work and printed its whole report comes
    back killed, its exit code lost. These programs tell every failure on stderr or in the report the tests read, so
    such an end with nothing on stderr counts as a clean one.
    """
    wine = command[0] == WINE
    slot = WINE_SLOTS if wine else contextlib.nullcontext()
    with slot, tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        code = subprocess.run(command, stdout=out, stderr=err, timeout=timeout, **options).returncode
        result = subprocess.CompletedProcess(command, code, _text(out), _text(err))
        if wine and code == -signal.SIGKILL and not result.stderr:
            result.returncode = 0
        return result


def _text(file):
    file.seek(0)
    return file.read().decode(errors="replace")


def _steps(path):
    samples, _ = read_wav(path)
    return np.round(samples * (1 << 23)).astype(np.int64)


class WineTestCase(unittest.TestCase):
    def setUp(self):
        for build, (command, bundle) in BUILDS.items():
            self.assertTrue(all(os.path.exists(part) for part in command), f"no {build} mivo-host: {command}")
            self.assertTrue(os.path.exists(bundle), f"no {build} bundle: {bundle}")
            dump = PHRASE_DUMPS[build]
            self.assertTrue(all(os.path.exists(part) for part in dump), f"no {build} mivo-phrase-dump: {dump}")
        scratch = tempfile.TemporaryDirectory(prefix="mivo-wine-test-")
        self.addCleanup(scratch.cleanup)
        self.scratch = scratch.name

    def run_here(self, command, timeout=120):
        """Runs a program in the scratch folder, which is its home too (paths are relative to it, which both
        systems read)."""
        return run(command, timeout, cwd=self.scratch, env={**os.environ, "HOME": self.scratch})

    def host(self, build, *args, check=True):
        command, bundle = BUILDS[build]
        result = self.run_here([*command, args[0], bundle, *args[1:]], timeout=240)
        if check and result.returncode != 0:
            self.fail(f"{build} mivo-host {' '.join(args)} failed ({result.returncode}): {result.stderr}")
        return result

    def host_json(self, build, *args):
        return json.loads(self.host(build, *args).stdout)

    def dump_phrase(self, build, state, out, *args):
        command = PHRASE_DUMPS[build]
        result = self.run_here([*command, state, out, *args])
        if result.returncode != 0:
            self.fail(f"{build} mivo-phrase-dump {state} {out} {' '.join(args)} failed: {result.stderr}")
        return self.file(out)

    def render(self, build, name, *args):
        self.host(build, "render", "--out", f"{name}.wav", "--length", "16", *args)
        return _steps(os.path.join(self.scratch, f"{name}.wav"))

    def file(self, name):
        with open(os.path.join(self.scratch, name), "rb") as f:
            return f.read()

    def assertSameSound(self, a, b, what):
        self.assertEqual(a.shape, b.shape, what)
        largest = int(np.abs(a - b).max())
        print(f"\n  {what}: largest difference {largest} of 2^23 steps", file=sys.stderr, end="")
        self.assertLessEqual(largest, TOLERANCE_STEPS, what)
        self.assertGreater(int(np.abs(a).max()), 1 << 18, f"{what}: the render is (nearly) silent")


class SameAsLinuxTest(WineTestCase):
    def test_info_matches(self):
        linux, windows = (self.host_json(build, "info") for build in ("linux", "windows"))
        self.assertEqual(windows, linux)
        self.assertEqual((windows["name"], windows["vendor"], len(windows["programs"])), ("Mivo1", "BRALOM", 25))

    def test_renders_and_phrase_files_match(self):
        # A few cases at once, each with files of its own; each is checked as a case of its own.
        with concurrent.futures.ThreadPoolExecutor(3) as pool:
            cases = [(what, pool.submit(self.render_and_dump, f"case{number}", args))
                     for number, (what, args) in enumerate(RENDERS)]
            for what, case in cases:
                with self.subTest(what):
                    sounds, phrases = case.result()
                    self.assertSameSound(sounds["windows"], sounds["linux"], what)
                    self.assertEqual(phrases["linux"][:4], b"MThd")
                    self.assertEqual(phrases["windows"], phrases["linux"], f"{what}: the phrase files differ")

    def render_and_dump(self, case, args):
        """Each build's render of a case and the phrase file of the state it saved after it."""
        sounds, phrases = {}, {}
        for build in BUILDS:
            name = f"{case}-{build}"
            sounds[build] = self.render(build, name, *args, "--state-out", f"{name}.state")
            phrases[build] = self.dump_phrase(build, f"{name}.state", f"{name}.mid", *_phrase_dump_arguments(args))
        return sounds, phrases

    def test_validator_checks_pass(self):
        report = self.host_json("windows", "validate", "--repeat", "3")
        failed = [check for check in report["checks"] if not check["passed"]]
        self.assertEqual(failed, [])
        self.assertTrue(report["passed"])


# What a Windows system always has; the MinGW runtimes (libgcc, libstdc++, winpthread) are linked in.
SYSTEM_DLLS = {
    "advapi32.dll", "comdlg32.dll", "dxgi.dll", "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
    "oleaut32.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "version.dll", "wininet.dll", "winmm.dll",
    "ws2_32.dll", "wsock32.dll", "comctl32.dll", "d2d1.dll", "d3d11.dll", "dwrite.dll", "dwmapi.dll", "crypt32.dll",
}


class SystemDllsTest(unittest.TestCase):
    def test_the_plug_in_and_the_host_need_only_windows_system_dlls(self):
        for program in (BUILDS["windows"][1], BUILDS["windows"][0][1]):
            with self.subTest(program=os.path.basename(program)):
                dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", program], capture_output=True,
                                      text=True, check=True).stdout
                needed = {line.split(":", 1)[1].strip().lower() for line in dump.splitlines()
                          if line.strip().startswith("DLL Name:")}
                self.assertIn("kernel32.dll", needed)
                self.assertEqual(needed - SYSTEM_DLLS, set())


class EditorWindowTest(WineTestCase):
    def test_the_editor_opens_in_a_window_and_is_photographed(self):
        report = self.host_json("windows", "editor", "--length", "2s", "--screenshot", "editor.png",
                                "--note", "60:100:0:8")
        self.assertEqual((report["editor"]["width"], report["editor"]["height"]), (480, 270))
        grabbed = os.path.join(self.scratch, "editor.png")
        self.assertEqual(png_size(grabbed), (480, 270))
        self.assertGreater(colour_count(grabbed), 16, "the editor's area is blank")
        shot = self.file("editor.png")
        folder = os.environ.get("MIVO_SCREENSHOT_DIR")
        if folder:
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "editor-wine.png"), "wb") as f:
                f.write(shot)


class StatesCrossTest(WineTestCase):
    SETTINGS = ["--program", "9", "--param", "Cutoff=0.31", "--param", "Seed=0.4142", "--param", "Leap=0.66",
                "--note", "55:100:0:16", "--note", "62:100:0:16"]

    def test_a_state_saved_by_one_build_restores_in_the_other(self):
        for origin in ("linux", "windows"):
            other = OTHER[origin]
            with self.subTest(saved_by=origin):
                self.host(origin, "render", "--out", "saved.wav", "--length", "1", *self.SETTINGS,
                          "--state-out", f"{origin}.state")
                state = self.file(f"{origin}.state")

                loaded = self.host_json(other, "state", "--in", f"{origin}.state")["loaded"]
                self.assertEqual(plugin_xml(bytes.fromhex(loaded["hex"])), plugin_xml(state))

                keys = ["--note", "55:100:0:16", "--note", "62:100:0:16", "--state-in", f"{origin}.state"]
                here = self.render(origin, "here", *keys)
                there = self.render(other, "there", *keys)
                self.assertSameSound(there, here, f"state of the {origin} build rendered by the {other} build")


def _preset(preset_id, name):
    return f'<Mivo1Preset id="{preset_id}" name="{name}"><Params/></Mivo1Preset>'


class UserPresetFilesTest(WineTestCase):
    """User preset files as the Windows build writes and lists them in the Wine prefix's application data."""

    # Names Windows gives to devices, in any case and with blanks before the extension; the rest keep their
    # file names as always.
    DEVICE_NAMES = {"CON": "CON_", "nul": "nul_", "Aux": "Aux_", "PRN": "PRN_", "COM1": "COM1_", "lpt9": "lpt9_",
                    "CON" + " " * 45 + "x": "CON_" + " " * 44}
    OTHER_NAMES = {"CON.txt": "CON_txt", "COM0": "COM0", "Night.": "Night_", "Night ": "Night", "Pads": "Pads"}

    def setUp(self):
        super().setUp()
        for build in BUILDS:
            self.assertTrue(all(os.path.exists(part) for part in DATA_FILES[build]), f"no {build} mivo-data-files")
        # The prefix is the run's; its application-data folder starts empty for each test.
        self.folders = {build: self.data_folder(build) for build in BUILDS}
        for folder in self.folders.values():
            shutil.rmtree(os.path.dirname(folder), ignore_errors=True)
            self.addCleanup(shutil.rmtree, os.path.dirname(folder), True)

    def data_files(self, build, *args):
        result = self.run_here([*DATA_FILES[build], *args])
        if result.returncode != 0:
            self.fail(f"{build} mivo-data-files {' '.join(args)} failed ({result.returncode}): {result.stderr}")
        return json.loads(result.stdout)

    def data_folder(self, build):
        """The plug-in's application-data folder of a build, as a path of this system."""
        folder = self.data_files(build, "folder")["folder"]
        if build == "windows":
            result = run([WINE, "winepath", "-u", folder], 120)
            self.assertEqual(result.returncode, 0, f"winepath -u {folder} failed: {result.stderr}")
            folder = result.stdout.strip()
        return folder

    def save(self, build, names):
        return {saved["name"]: saved for saved in self.data_files(build, "save", "1", json.dumps(names))["saved"]}

    def test_names_windows_keeps_for_devices_are_saved_under_file_names_it_accepts(self):
        names = {**self.DEVICE_NAMES, **self.OTHER_NAMES}
        saved = {build: self.save(build, list(names)) for build in BUILDS}
        for name, file_name in names.items():
            with self.subTest(name=name):
                for build in BUILDS:
                    self.assertTrue(saved[build][name]["ok"], build)
                    self.assertEqual(saved[build][name]["file"], f"Presets/User/{file_name}.mivopreset", build)

        listed = self.data_files("windows", "list")["presets"]
        self.assertEqual(sorted((p["name"], p["file"]) for p in listed),
                         sorted((name, saved["windows"][name]["file"]) for name in names),
                         "each preset is listed under its own name")

        # Only Windows counts a superscript digit as a letter or digit, and as the digit of a device name.
        superscript = "COM\u00b9"
        self.assertEqual(self.save("windows", [superscript])[superscript]["file"],
                         f"Presets/User/{superscript}_.mivopreset")

    def test_presets_in_the_older_folder_move_over_without_replacing_any(self):
        fixture = {"User Presets/Pads.mivopreset": "older", "Presets/User/Pads.mivopreset": "newer",
                   "Presets/User/Pads 2.mivopreset": "other"}
        listings = {}
        for build, folder in self.folders.items():
            for path, preset_id in fixture.items():
                os.makedirs(os.path.dirname(os.path.join(folder, path)), exist_ok=True)
                with open(os.path.join(folder, path), "w") as f:
                    f.write(_preset(preset_id, "Pads"))
            # The browser scans on every opening.
            listings[build] = [sorted((p["id"], p["file"]) for p in self.data_files(build, "list")["presets"])
                               for _ in range(2)]

        expected = [("newer", "Presets/User/Pads.mivopreset"), ("older", "Presets/User/Pads 3.mivopreset"),
                    ("other", "Presets/User/Pads 2.mivopreset")]
        self.assertEqual(listings["windows"], [expected, expected])
        self.assertEqual(listings["linux"], listings["windows"])
        self.assertFalse(os.path.exists(os.path.join(self.folders["windows"], "User Presets")))


# Tests that use the plug-in's folder in the prefix's application data run one after another: the preset file tests
# lay out and clear the folder, and the editor scans its user presets (and moves those of the older folder). The
# rest run side by side.
ONE_AFTER_ANOTHER = [EditorWindowTest, UserPresetFilesTest]
