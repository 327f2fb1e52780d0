"""A private X display for tests that open real windows: Xvfb with a window manager, each stopped by its process id.

JUCE 7 windows do not survive on an X server without a window manager, so matchbox runs on it (without title bars:
with them, matchbox drops a dialog window whose embedded child takes the keyboard focus).
"""

import contextlib
import fcntl
import os
import select
import struct
import subprocess
import time

import numpy as np
from PIL import Image

from hostlib import HostTestCase, wait_until

SCREEN = (1280, 800)


def _read_display_number(pipe, timeout):
    """Xvfb writes the display number it chose once it accepts connections."""
    text = b""
    deadline = time.monotonic() + timeout
    while not text.endswith(b"\n"):
        ready, _, _ = select.select([pipe], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            raise RuntimeError("Xvfb did not start")
        chunk = os.read(pipe, 16)
        if not chunk:
            raise RuntimeError("Xvfb stopped before it chose a display")
        text += chunk
    return int(text)


def _stop(process):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def _claim_display_number(number):
    """An open file holding a lock on the number, or None when another test holds it.

    Xvfb started with -displayfd takes no lock file, and a server in another network namespace does not see the
    first one's socket, so two tests could start one each on the same number; the second would take the first's
    socket file. Tests that run at the same time claim their numbers here first.
    """
    claim = open(f"/tmp/mivo-x-display-{number}.lock", "a+")
    try:
        fcntl.flock(claim, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return claim
    except OSError:
        claim.close()
        return None


def _start_xvfb():
    """Starts Xvfb on the first free display from :100 on; returns the process, the display's name and the claim
    on its number, to be closed once the server has stopped.

    Low numbers stay clear: JUCE connects to :0 when DISPLAY is not set, and a host test without a window that
    found this server there would break when it stops.
    """
    for number in range(100, 200):
        if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
            continue
        claim = _claim_display_number(number)
        if claim is None:
            continue
        read_end, write_end = os.pipe()
        # Without -noreset the server resets whenever its last client leaves, and a client that connects then
        # (the window manager, while the readiness probe comes and goes) is turned away.
        xvfb = subprocess.Popen(
            ["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        try:
            return xvfb, f":{_read_display_number(read_end, timeout=20)}", claim
        except RuntimeError:
            _stop(xvfb)  # another server took the number first
            claim.close()
        finally:
            os.close(read_end)
    raise RuntimeError("no free X display from :100 to :199")


def _start_window_manager(display):
    env = dict(os.environ, DISPLAY=display)
    wm = subprocess.Popen(["matchbox-window-manager", "-use_titlebar", "no"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)

    def answers():
        if wm.poll() is not None:
            raise RuntimeError("matchbox-window-manager stopped")
        probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True, text=True)
        return "window id" in probe.stdout

    try:
        if not wait_until(answers, 10.0):
            raise RuntimeError("matchbox-window-manager did not answer within 10 s")
    except Exception:
        _stop(wm)
        raise
    return wm


@contextlib.contextmanager
def x_display():
    """Yields the name of a fresh display (":N") with a window manager running on it."""
    xvfb, display, claim = _start_xvfb()
    wm = None
    try:
        wm = _start_window_manager(display)
        yield display
    finally:
        _stop(wm)
        _stop(xvfb)
        claim.close()


def png_size(path):
    """(width, height) from a PNG file's header."""
    with open(path, "rb") as f:
        header = f.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", header[16:24])


def pixels(path):
    """The image as an array of rows of (red, green, blue)."""
    with Image.open(path) as image:
        return np.asarray(image.convert("RGB")).astype(int)


def colour_count(path):
    """How many different colours an image has: a painted window has many, a blank or black one few."""
    rgb = pixels(path)
    return len(np.unique((rgb[..., 0] << 16) | (rgb[..., 1] << 8) | rgb[..., 2]))


def differing_pixels(first, second):
    """How many pixels two images of one size differ in."""
    a, b = pixels(first), pixels(second)
    assert a.shape == b.shape, f"{first} is {a.shape[1]}x{a.shape[0]}, {second} {b.shape[1]}x{b.shape[0]}"
    return int(np.count_nonzero((a != b).any(axis=2)))


class WindowTestCase(HostTestCase):
    """Gives the tests of a class one display of their own, with a window manager."""

    @classmethod
    def setUpClass(cls):
        cls.display = cls.enterClassContext(x_display())

    def setUp(self):
        super().setUp()
        os.environ["DISPLAY"] = self.display
