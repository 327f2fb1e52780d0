"""The built plug-in in a real DAW: Debian's Ardour 7, headless (ardour7-lua, its dummy audio backend, no display).

Each case builds a session with Mivo1 on a MIDI track that holds a chord, chooses programs from Ardour's preset
list and sets parameters through Ardour's own parameter interface, or draws an automation lane, saves it and renders
the track through the plug-in; a fresh Ardour process reopens the session, reads every parameter and renders again.
What was set must read back, before the render and with the playhead parked at its end, and the second render must
be the first one sample for sample.
"""

import collections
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
from hostlib import BUNDLE, HOST, NO_DISPLAY, factory_preset_count  # noqa: E402

ARDOUR_LUA = shutil.which("ardour7-lua") or "/usr/bin/ardour7-lua"
SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"
RATE = 48000  # session.lua's
SECONDS = 6.0  # session.lua's render
TOLERANCE = 1e-6
# Ardour's bounce runs a track in blocks of this many samples and hands a VST3 plug-in a lane's move at its offset
# inside one; JUCE's wrapper gives the plug-in that block's last value from the block's start.
BOUNCE_BLOCK = 8192


@functools.lru_cache(maxsize=None)
def program_values(program):
    """What a host reads once the program has loaded, as JUCE's VST3 hosting reads it through mivo-host."""
    info = json.loads(subprocess.run([HOST, "info", BUNDLE, "--program", str(program)], capture_output=True,
                                     text=True, check=True, timeout=120).stdout)
    # JUCE's wrapper adds a parameter for the program, which Ardour shows as its preset list instead.
    return {p["name"]: p["value"] for p in info["parameters"] if p["name"] != "Program" and
            not p["name"].startswith("MIDI CC ")}


def lane_points(what):
    """A lane step's parameter and its (seconds, value) points."""
    name, _, points = what.partition("=")
    return name, [(float(at), float(value)) for value, _, at in (point.partition("@") for point in points.split(","))]


def lane_value(points, at):
    return [value for time, value in points if time <= at][-1]


def expected_values(steps, at=0.0):
    """What Ardour reads with the playhead `at` seconds in, after the steps taken with it at the start."""
    values = dict(program_values(0))

    def set_value(name, value):
        nonlocal values
        if name == "Preset":
            values = dict(program_values(round(value * (factory_preset_count() - 1))))
        values[name] = value

    lanes = []
    for step in steps:
        kind, _, what = step.partition(":")
        if kind == "program":
            values = dict(program_values(int(what)))
        elif kind == "lane":
            name, points = lane_points(what)
            set_value(name, lane_value(points, 0.0))
            lanes.append((name, points))
        else:
            name, _, value = what.partition("=")
            set_value(name, float(value))
    # A lane that holds another value where the playhead is parked sets it again, over the steps after it.
    for name, points in lanes:
        if lane_value(points, at) != lane_value(points, 0.0):
            set_value(name, lane_value(points, at))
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


# What one Ardour run read with the playhead at the start and parked at the render's end, and its render.
Run = collections.namedtuple("Run", "values ended render")


# Ardour 7 itself now and then ends while it makes a track, having registered one of the track's ports twice (seen
# only on a loaded machine, before the plug-in has played or been asked anything). Making a session is the tests'
# set-up, so a session that ends so is made once more; Ardour ending so at any other time fails.
ARDOUR_PORT_RACE = "Port already exists"


def run_ardour_lua(arguments, environment, session_folder=None):
    """Runs ardour7-lua; with the folder of a session it makes, makes it again once after Ardour's port race."""
    def run():
        return subprocess.run([ARDOUR_LUA, *arguments], env=environment, capture_output=True, text=True, timeout=180)

    result = run()
    if session_folder is not None and result.returncode < 0 and ARDOUR_PORT_RACE in result.stdout:
        print(f"ardour7-lua ended in its port race while making {session_folder}; making it again", file=sys.stderr)
        shutil.rmtree(session_folder, ignore_errors=True)
        result = run()
    return result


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
        """Runs session.lua; returns what it read and the render, one column per channel."""
        result = run_ardour_lua([os.path.join(HERE, "session.lua"), mode, session, steps], self.environment(),
                                session if mode == "build" else None)
        lines = result.stdout.splitlines()
        errors = [line for line in lines if line.startswith("error ")]
        assert not errors, errors[0]
        assert result.returncode == 0 and "done" in lines, (
            f"ardour7-lua {mode} exited with {result.returncode}, its output ending {lines[-5:]}: "
            f"{result.stderr[-2000:]}")
        read = {"param": {}, "ended": {}}
        for line in lines:
            kind, _, rest = line.partition(" ")
            if kind in read:
                name, value = rest.rsplit(" ", 1)
                read[kind][name] = float(value)
        channels = [read_mono_float_wav(line[len("rendered "):]) for line in lines if line.startswith("rendered ")]
        assert len(channels) == 2, f"{len(channels)} rendered channels"
        return Run(read["param"], read["ended"], np.stack(channels, axis=1))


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

# Where the lanes below first move Preset, in seconds: inside one of the bounce's blocks, not at its edge.
MOVE = 3.0


def preset_lane(*points):
    """A lane of Preset that holds each (program, seconds) from its time on."""
    return "lane:Preset=" + ",".join(f"{program / (factory_preset_count() - 1)!r}@{at!r}" for program, at in points)


def held(steps):
    """The steps with every lane holding its first value throughout."""
    return [step.split(",")[0] if step.startswith("lane:") else step for step in steps]


# (what the musician does, the steps); the lanes hold program 3 until MOVE.
LANE_CASES = [
    ("a lane of Preset that jumps to another program", [preset_lane((3, 0.0), (13, MOVE))]),
    ("a lane of Preset that jumps, over an edit of Cutoff made after it was drawn",
     [preset_lane((3, 0.0), (13, MOVE)), "set:Cutoff=0.2"]),
    # 3.2 and 3.21 s are in one block, the last in the one after.
    ("a lane of Preset that moves through programs, twice in one block",
     [preset_lane((3, 0.0), (13, MOVE), (20, 3.2), (5, 3.21), (7, 3.4))]),
]


@unittest.skipUnless(os.path.exists(ARDOUR_LUA), "Ardour 7 is not installed (tools/setup.sh installs it)")
class ReopenedProject(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.path.isdir(BUNDLE), "MIVO_BUNDLE must name the built Mivo1.vst3")
        self.assertTrue(os.path.isfile(HOST), "MIVO_HOST must name the built mivo-host")
        scratch = tempfile.TemporaryDirectory(prefix="mivo-ardour-test-")
        self.addCleanup(scratch.cleanup)
        self.scratch = scratch.name

    def build(self, name, steps):
        folder = os.path.join(self.scratch, str(name))
        return ArdourHome(os.path.join(folder, "home")).run("build", os.path.join(folder, "session"), ";".join(steps))

    def save_and_reopen(self, name, steps):
        folder = os.path.join(self.scratch, str(name))
        home = ArdourHome(os.path.join(folder, "home"))
        session = os.path.join(folder, "session")
        built = home.run("build", session, ";".join(steps))
        reopened = home.run("reopen", session, "-")
        return built, reopened

    def assert_reads(self, run, steps, how):
        for name, value in expected_values(steps).items():
            self.assertAlmostEqual(run.values[name], value, delta=TOLERANCE, msg=f"{name} {how}")
        for name, value in expected_values(steps, at=SECONDS).items():
            self.assertAlmostEqual(run.ended[name], value, delta=TOLERANCE, msg=f"{name} {how}, at the render's end")

    def assert_same_render(self, built, reopened):
        before, after = built.render, reopened.render
        self.assertGreater(float(np.abs(before).max()), 0.01)
        self.assertEqual(before.shape, after.shape)
        parted = np.flatnonzero(np.any(after != before, axis=1))
        if parted.size:
            self.fail(f"the renders part {parted[0] / RATE:.3f} s in, by up to "
                      f"{np.abs(after - before).max():.3f}, in {parted.size} of {len(before)} samples")

    def test_a_reopened_project_reads_and_sounds_as_it_was_saved(self):
        for _, steps in CASES:
            expected_values(steps)  # the programs' values, read once before the runs side by side

        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(lambda c: self.save_and_reopen(*c), enumerate(s for _, s in CASES)))

        for (what, steps), (built, reopened) in zip(CASES, results):
            with self.subTest(what):
                self.assert_reads(built, steps, "as set")
                self.assert_reads(reopened, steps, "reopened")
                self.assert_same_render(built, reopened)

    def test_a_lane_of_preset_changes_the_sound_where_it_jumps(self):
        for _, steps in LANE_CASES:
            expected_values(steps)

        # Beside each session, one whose lane holds still: the render must be that one's until the lane moves.
        jobs = [functools.partial(self.save_and_reopen, f"lane{i}", steps) for i, (_, steps) in enumerate(LANE_CASES)]
        jobs += [functools.partial(self.build, f"held{i}", held(steps)) for i, (_, steps) in enumerate(LANE_CASES)]
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(lambda job: job(), jobs))

        move = round(MOVE * RATE)
        block = move // BOUNCE_BLOCK * BOUNCE_BLOCK
        for (what, steps), (built, reopened), still in zip(LANE_CASES, results, results[len(LANE_CASES):]):
            with self.subTest(what):
                self.assert_reads(built, steps, "as set")
                self.assert_reads(reopened, steps, "reopened")
                self.assert_reads(still, held(steps), "with the lane held")
                self.assert_same_render(built, reopened)
                self.assertEqual(built.render.shape, still.render.shape)
                parted = np.flatnonzero(np.any(built.render != still.render, axis=1))
                self.assertTrue(parted.size, "the lane's jump changed nothing")
                self.assertTrue(block <= parted[0] <= move,
                                f"the lane jumps {MOVE:.3f} s in, in a block from {block / RATE:.3f} s; "
                                f"the render changes {parted[0] / RATE:.3f} s in")


if __name__ == "__main__":
    unittest.main()
