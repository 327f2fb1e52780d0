"""Runs the built plug-in through mivo-host and reads what it wrote."""

import concurrent.futures
import functools
import json
import os
import struct
import subprocess
import tempfile
import time
import unittest
import wave

import numpy as np

HOST = os.environ.get("MIVO_HOST", "")
BUNDLE = os.path.normpath(os.environ.get("MIVO_BUNDLE", ""))
# The project version the build was configured with.
VERSION = os.environ.get("MIVO_VERSION", "")
# A display no server has. With none named, JUCE opens :0, where another test's X server may be running, and the
# program would end when that server stops.
NO_DISPLAY = ":mivo-tests-use-no-display"


def run_host(*args, check=True, env=None):
    result = subprocess.run([HOST, *args], capture_output=True, text=True, timeout=240, env=env)
    if check and result.returncode != 0:
        raise AssertionError(f"mivo-host {' '.join(args)} failed ({result.returncode}): {result.stderr}")
    return result


def host_json(*args, env=None):
    return json.loads(run_host(*args, env=env).stdout)


@functools.lru_cache(maxsize=None)
def parameter_table():
    """The plug-in's parameters, one row each in the host's order: id, host name, kind, range, default, the audio
    block's fallback, whether it shapes the phrase and its place in presets, as mivo-host info lists them."""
    return host_json("info", BUNDLE)["parameterTable"]


def factory_preset_count():
    """The factory presets: the choices of "preset", the host's programs."""
    preset = next(row for row in parameter_table() if row["id"] == "preset")
    return int(preset["maximum"]) + 1


def wait_until(check, timeout):
    """Looks at check() until it holds or the time is up; whether it held."""
    deadline = time.monotonic() + timeout
    while not check():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def side_by_side(function, cases, workers=4):
    """function(case) for every case, a few at a time, in the order of the cases. Each case runs mivo-host once or
    a few times and mostly waits for it; one after another, the long tables took minutes."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        return list(pool.map(function, cases))


def plugin_xml(blob):
    """The XML text of the plug-in's own state blob ("VC2!", 32-bit length, XML, zero byte)."""
    magic, length = struct.unpack_from("<4sI", blob)
    assert magic == b"VC2!", blob[:8]
    return blob[8:8 + length].rstrip(b"\0").decode("utf-8")


def read_wav(path):
    """Samples as floats, shape (frames, channels), from a 24-bit PCM file."""
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 3
        channels, frames = w.getnchannels(), w.getnframes()
        raw = np.frombuffer(w.readframes(frames), dtype=np.uint8).reshape(-1, 3).astype(np.int32)
    values = raw[:, 0] | (raw[:, 1] << 8) | (raw[:, 2] << 16)
    values = np.where(values >= 1 << 23, values - (1 << 24), values)
    return (values / float(1 << 23)).reshape(frames, channels), w.getframerate()


def network_interfaces():
    """The interfaces of this process's network namespace."""
    with open("/proc/self/net/dev") as f:
        return {line.split(":")[0].strip() for line in f.readlines()[2:]}


class HostTestCase(unittest.TestCase):
    """Gives each test a scratch folder and its own home, so the plug-in's files never touch the user's.

    Every editor the plug-in opens looks for its update on the maker's site; the tests run where only loopback
    exists (tests/host/offline.sh), so that none of them reaches it.
    """

    def setUp(self):
        self.assertEqual(network_interfaces(), {"lo"},
                         "host tests run in a network namespace with only loopback: tests/host/offline.sh")
        self.assertTrue(os.path.isfile(HOST), "MIVO_HOST must name the built mivo-host")
        self.assertTrue(os.path.isdir(BUNDLE), "MIVO_BUNDLE must name the built Mivo1.vst3")
        self.scratch = tempfile.TemporaryDirectory(prefix="mivo-host-test-")
        self.addCleanup(self.scratch.cleanup)
        os.environ["HOME"] = self.scratch.name
        # Window tests name their own (xdisplay.WindowTestCase).
        os.environ["DISPLAY"] = NO_DISPLAY

    def path(self, name):
        return os.path.join(self.scratch.name, name)

    def render(self, *args, name="out.wav"):
        """Renders through the plug-in; returns (samples, rate, report)."""
        out = self.path(name)
        report = host_json("render", BUNDLE, "--out", out, *args)
        samples, rate = read_wav(out)
        return samples, rate, report

    def wav_bytes(self, *args, name="bytes.wav"):
        out = self.path(name)
        run_host("render", BUNDLE, "--out", out, *args)
        with open(out, "rb") as f:
            return f.read()


# Settings under which every step of the phrase sounds on time: the root pad only, density 1, no swing or
# timing offsets, short square-wave notes that start sharply.
EVERY_STEP = [
    "--param", "Density=1", "--param", "Rhythm=0", "--param", "Oscillator=1", "--param", "Cutoff=1",
    "--param", "Decay=0", "--param", "Volume=0.8",
]
QUARTERS = ["--param", "Division=0.3333333"]
CEILING = 10 ** -0.015


def onsets(samples, threshold=2e-3, quiet=3000):
    """Sample indexes where sound starts after at least `quiet` samples below the threshold."""
    loud = np.flatnonzero(np.abs(samples).max(axis=1) > threshold)
    if loud.size == 0:
        return []
    starts = np.insert(np.diff(loud) > quiet, 0, True)
    return [int(i) for i in loud[starts]]
