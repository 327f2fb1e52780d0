"""The built plug-in in a real DAW: Debian's Ardour 7, headless (ardour7-lua, its dummy audio backend, no display).

Each case builds a session with Mivo1 on a MIDI track that holds a chord, chooses programs from Ardour's preset
list and sets parameters through Ardour's own parameter interface, saves it and renders the track through the
plug-in; a fresh Ardour process reopens the session, reads every parameter and renders again. What was set must read
back, and the second render must be the first one sample for sample.
"""

import concurrent.futures
import functools
import json
import os
import shutil
import struct
import subprocess
import tempfile
import sys
import time
import unittest

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "host"))
from hostlib import BUNDLE, HOST, NO_DISPLAY  # noqa: E402

ARDOUR_LUA = shutil.which("ardour7-lua") or "/usr/bin/ardour7-lua"
SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"
PRESETS = 25
RATE = 48000  # session.lua's
TOLERANCE = 1e-6


@functools.lru_cache(maxsize=None)
def program_values(program):
    """What a host reads once the program has loaded, as JUCE's VST3 hosting reads it through mivo-host."""
    info = json.loads(subprocess.run([HOST, "info", BUNDLE, "--program", str(program)], capture_output=True,
                                     text=True, check=True, timeout=120).stdout)
    # JUCE's wrapper adds a parameter for the program, which Ardour shows as its preset list instead.
    return {p["name"]: p["value"] for p in info["parameters"] if p["name"] != "Program" and
            not p["name"].startswith("MIDI CC ")}


def expected_values(steps):
    values = dict(program_values(0))
    for step in steps:
        kind, _, what = step.partition(":")
        if kind == "program":
            values = dict(program_values(int(what)))
        else:
            name, _, value = what.partition("=")
            if name == "Preset":
                values = dict(program_values(round(float(value) * (PRESETS - 1))))
            values[name] = float(value)
    return values


def read_mono_float_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    position = 12
    while position < len(data):
        chunk, size = struct.unpack_from("<4sI", data, position)
        if chunk == b"fmt ":
            audio_format, channels = struct.unpack_from("<HH", data, position + 8)
        if chunk == b"data":
            assert audio_format == 3, "not a float WAV"
            assert channels == 1, f"{channels} channels"
            return np.frombuffer(data, dtype="<f4", count=size // 4, offset=position + 8)
        position += 8 + size + (size & 1)
    raise AssertionError(f"no data chunk in {path}")


class ArdourHome:
    """A home of its own for Ardour, with the bundle in ~/.vst3, scanned."""

    def __init__(self, folder):
        self.folder = folder
        vst3 = os.path.join(folder, ".vst3")
        shutil.copytree(BUNDLE, os.path.join(vst3, "Mivo1.vst3"))
        # The scanner stamps its cache in whole seconds; a module changed in the same second counts as newer.
        old = time.time() - 60
        for root, _, files in os.walk(vst3):
            for name in [*files, "."]:
                os.utime(os.path.join(root, name), (old, old))
        scan = subprocess.run([SCANNER, "-f", "-q", os.path.join(vst3, "Mivo1.vst3")], env=self.environment(),
                              capture_output=True, text=True, timeout=120)
        assert scan.returncode == 0, f"the VST3 scanner failed: {scan.stderr}"

    def environment(self):
        # Headless means no display at all, not whatever server is on :0.
        return {**os.environ, "HOME": self.folder, "LD_LIBRARY_PATH": "/usr/lib/ardour7", "DISPLAY": NO_DISPLAY}

    def run(self, mode, session, steps):
        """Runs session.lua; returns the parameters it read and the render, one column per channel."""
        result = subprocess.run([ARDOUR_LUA, os.path.join(HERE, "session.lua"), mode, session, steps],
                                env=self.environment(), capture_output=True, text=True, timeout=180)
        lines = result.stdout.splitlines()
        errors = [line for line in lines if line.startswith("error ")]
        assert not errors, errors[0]
        assert result.returncode == 0 and "done" in lines, (
            f"ardour7-lua {mode} exited with {result.returncode}, its output ending {lines[-5:]}: "
            f"{result.stderr[-2000:]}")
        values = {}
        for line in lines:
            if line.startswith("param "):
                name, value = line[len("param "):].rsplit(" ", 1)
                values[name] = float(value)
        channels = [read_mono_float_wav(line[len("rendered "):]) for line in lines if line.startswith("rendered ")]
        assert len(channels) == 2, f"{len(channels)} rendered channels"
        return values, np.stack(channels, axis=1)


# (what the musician does, the steps)
CASES = [
    ("the default program and an edit", ["set:Cutoff=0.2"]),
    ("a factory program, then an edit of Cutoff", ["program:3", "set:Cutoff=0.2"]),
    ("a factory program, then an edit of Seed", ["program:3", "set:Seed=0.37"]),
    ("a factory program, then an edit of Density", ["program:13", "set:Density=0.91"]),
    ("an edit, then a factory program", ["set:Cutoff=0.2", "program:3"]),
    ("two factory programs in a row", ["program:5", "program:13"]),
    ("an edit, then a move of Preset", ["set:Density=0.91", f"set:Preset={5 / 24!r}"]),
]


@unittest.skipUnless(os.path.exists(ARDOUR_LUA), "Ardour 7 is not installed (tools/setup.sh installs it)")
class ReopenedProject(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.path.isdir(BUNDLE), "MIVO_BUNDLE must name the built Mivo1.vst3")
        self.assertTrue(os.path.isfile(HOST), "MIVO_HOST must name the built mivo-host")
        scratch = tempfile.TemporaryDirectory(prefix="mivo-ardour-test-")
        self.addCleanup(scratch.cleanup)
        self.scratch = scratch.name

    def save_and_reopen(self, index, steps):
        folder = os.path.join(self.scratch, str(index))
        home = ArdourHome(os.path.join(folder, "home"))
        session = os.path.join(folder, "session")
        built = home.run("build", session, ";".join(steps))
        reopened = home.run("reopen", session, "-")
        return built, reopened

    def test_a_reopened_project_reads_and_sounds_as_it_was_saved(self):
        for _, steps in CASES:
            expected_values(steps)  # the programs' values, read once before the runs side by side

        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(lambda c: self.save_and_reopen(*c), enumerate(s for _, s in CASES)))

        for (what, steps), ((built, before), (reopened, after)) in zip(CASES, results):
            with self.subTest(what):
                for name, value in expected_values(steps).items():
                    self.assertAlmostEqual(built[name], value, delta=TOLERANCE, msg=f"{name} as set")
                    self.assertAlmostEqual(reopened[name], value, delta=TOLERANCE, msg=f"{name} reopened")
                self.assertGreater(float(np.abs(before).max()), 0.01)
                self.assertEqual(before.shape, after.shape)
                parted = np.flatnonzero(np.any(after != before, axis=1))
                if parted.size:
                    self.fail(f"the renders part {parted[0] / RATE:.3f} s in, by up to "
                              f"{np.abs(after - before).max():.3f}, in {parted.size} of {len(before)} samples")


if __name__ == "__main__":
    unittest.main()
