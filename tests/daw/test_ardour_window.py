"""The built plug-in in Ardour's own window, driven as a musician drives it: Debian's Ardour 7 under Xvfb with
matchbox, its dummy audio backend.

A session with Mivo1 on a MIDI track opens in Ardour; the musician opens the plug-in's editor from the mixer strip,
chooses factory presets from Ardour's preset menus with the editor open and after closing it, and moves Preset and
Cutoff through the parameter path of Ardour's generic controls. After each step Ardour's GUI thread must still run
and Ardour must show the values of what was chosen, as mivo-host reads them. Ardour runs the plug-in's message loop on its GUI thread once the editor exists, and it
holds its process lock while a preset loads: a plug-in that waits there for the host freezes Ardour's window.

A hook stored among Ardour's UI scripts (window_probe.lua) runs on Ardour's GUI thread every 100 ms: it counts,
runs the generic-control moves the test asks for and writes what Ardour shows. The editor is opened, presets chosen
and the editor closed with the mouse and keyboard, through xdotool.
"""

import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import numpy as np
from PIL import ImageGrab

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "host"))
from editor_layout import EDITOR_SIZE  # noqa: E402
from hostlib import BUNDLE, HOST, host_json, network_interfaces, wait_until  # noqa: E402
from xdisplay import SCREEN, x_display  # noqa: E402
from test_ardour import ARDOUR_LUA, TOLERANCE, ArdourHome, expected_values, run_ardour_lua  # noqa: E402

ARDOUR = shutil.which("ardour") or "/usr/bin/ardour"
TOOLS = ["xdotool", "xwininfo"]
# Ardour's GUI thread counts every 100 ms; this long without a count, it has stopped.
FROZEN = 15.0
DEADLINE = 60.0

# What the musician does once the editor is open, in order: (what, how, the step as expected_values reads it).
STEPS = [
    ("chooses a preset from the strip's context menu, the editor open", "strip menu", "program:5"),
    ("moves Cutoff in the generic controls, the editor open", "control", "set:Cutoff=0.2"),
    ("chooses a preset from the editor window's preset menu", "window menu", "program:13"),
    ("closes the editor", "close", None),
    ("chooses a preset from the strip's context menu, the editor closed", "strip menu", "program:10"),
    ("moves Preset in the generic controls", "control", f"set:Preset={3 / 24!r}"),
    ("moves Cutoff in the generic controls", "control", "set:Cutoff=0.75"),
]

ARDOUR_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="" device="Silence" input-device="" output-device="" sample-rate="48000"
               buffer-size="1024" n-periods="2" input-latency="0" output-latency="0" input-channels="0"
               output-channels="0" active="1" use-buffered-io="0" midi-option="" lru="1"/>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
"""

# Tooltip windows would look like menus here.
UI_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <UI>
    <Option name="hide-splash-screen" value="1"/>
    <Option name="use-tooltips" value="0"/>
  </UI>
</Ardour>
"""


def lua_string(text):
    level = 0
    while f"]{'=' * level}]" in text:
        level += 1
    return f"[{'=' * level}[{text}]{'=' * level}]"


def ui_scripts(folder):
    """Ardour's ui_scripts file with the probe as its one hook: the saved state of a LuaCallback, whose factory Lua
    loads from source as well as from bytecode. Its signal set names every signal (their numbers differ between
    builds); the probe acts on LuaTimerDS alone."""
    with open(os.path.join(HERE, "window_probe.lua")) as f:
        source = f.read()
    state = (f's = {{}} s["n"] = "mivo probe" s["s"] = {lua_string(source)} s["f"] = {lua_string(source)} '
             f's["a"] = {{}} s["a"]["folder"] = {lua_string(folder)}')
    content = base64.b64encode(state.encode()).decode()
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<UIScripts>
  <ActionScript lua="5.3"></ActionScript>
  <ActionHooks>
    <LuaCallback lua="5.3" id="1000001" name="mivo probe" signals="{'1' * 64}">{content}</LuaCallback>
  </ActionHooks>
</UIScripts>
"""


class WindowHome(ArdourHome):
    """A home of Ardour's own for a run in its window: its configuration starts the dummy backend without asking,
    shows no first-run wizard, splash or tooltips, and has the probe among its UI scripts."""

    def __init__(self, folder):
        super().__init__(folder)
        self.probe = os.path.join(folder, "probe")
        os.makedirs(self.probe)
        config = os.path.join(self.xdg("config"), "ardour7")
        os.makedirs(config, exist_ok=True)
        for name, text in [(".a7", ""), ("config", ARDOUR_CONFIG), ("ui_config", UI_CONFIG),
                           ("ui_scripts", ui_scripts(self.probe))]:
            with open(os.path.join(config, name), "w") as f:
                f.write(text)

    def xdg(self, kind):
        return os.path.join(self.folder, "xdg", kind)

    def environment(self):
        return {**super().environment(), "XDG_CONFIG_HOME": self.xdg("config"), "XDG_CACHE_HOME": self.xdg("cache"),
                "XDG_DATA_HOME": self.xdg("data"), "VST3_PATH": os.path.join(self.folder, ".vst3")}

    def make_session(self, folder):
        result = run_ardour_lua([os.path.join(HERE, "window_session.lua"), folder], self.environment(), folder)
        lines = result.stdout.splitlines()
        errors = [line for line in lines if line.startswith("error ")]
        assert not errors, errors[0]
        assert result.returncode == 0 and "done" in lines, (
            f"ardour7-lua exited with {result.returncode}, its output ending {lines[-5:]}: {result.stderr[-2000:]}")
        return next(line[len("session "):] for line in lines if line.startswith("session "))


class Status:
    """What the probe last wrote: its count, the last command it ran, the preset and the values Ardour shows."""

    def __init__(self, text):
        self.ticks, self.done, self.preset, self.error, self.values = -1, 0, None, None, {}
        for line in text.splitlines():
            kind, _, rest = line.partition(" ")
            if kind == "ticks":
                self.ticks = int(rest)
            elif kind == "done":
                self.done = int(rest)
            elif kind == "preset":
                self.preset = rest
            elif kind == "error":
                self.error = rest
            elif kind == "param":
                name, value = rest.rsplit(" ", 1)
                self.values[name] = float(value)

    def __str__(self):
        return f"preset {self.preset!r}, {self.values}"


class X:
    """The display's windows, as xdotool and xwininfo see them."""

    def __init__(self, display):
        self.env = {**os.environ, "DISPLAY": display}

    def run(self, *command):
        return subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=30).stdout

    def xdotool(self, *args):
        return self.run("xdotool", *map(str, args))

    def visible(self):
        """The top-level windows on view, by id."""
        return {int(w) for w in self.xdotool("search", "--maxdepth", "1", "--onlyvisible", "--name", "").split()}

    def visible_named(self, pattern):
        return [int(w) for w in self.xdotool("search", "--onlyvisible", "--name", pattern).split()]

    def geometry(self, window):
        """(x, y, width, height) on the screen, or None once the window has gone."""
        info = self.run("xwininfo", "-id", str(window))
        fields = [re.search(rf"{name}:\s+(-?\d+)", info) for name in
                  ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
        return tuple(int(f.group(1)) for f in fields) if all(fields) else None

    def tree(self, window):
        """(parent, [(child, width, height, x, y) ...]) with x, y in the parent."""
        info = self.run("xwininfo", "-children", "-id", str(window))
        parent = int(re.search(r"Parent window id: (0x[0-9a-f]+)", info).group(1), 16)
        children = [(int(m[1], 16), int(m[2]), int(m[3]), int(m[4]), int(m[5])) for m in
                    re.finditer(r"^\s+(0x[0-9a-f]+) .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+-?\d+\+-?\d+$", info,
                                re.MULTILINE)]
        return parent, children

    def click(self, x, y, button=1, repeat=1):
        self.xdotool("mousemove", x, y, "click", "--repeat", repeat, "--delay", 80, button)

    def keys(self, *keys):
        self.xdotool("key", "--delay", 30, *keys)

    def menus_since(self, before):
        """How many menus have come on view since `before` (the windows on view then)."""
        # GTK's small helper windows come on view with them.
        return sum(1 for window in self.visible() - before if (self.geometry(window) or (0, 0, 0, 0))[3] >= 100)


class Ardour:
    """Ardour in its window with the session, and the probe on its GUI thread."""

    def __init__(self, home, session, display, log):
        self.home, self.log = home, log
        self.status_path = os.path.join(home.probe, "status")
        with open(log, "w") as out:
            self.process = subprocess.Popen([ARDOUR, "--no-announcements", "--no-splash", session],
                                            env={**home.environment(), "DISPLAY": display}, stdout=out,
                                            stderr=subprocess.STDOUT)
        self.sequence = 0

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()

    def status(self):
        try:
            with open(self.status_path) as f:
                return Status(f.read())
        except FileNotFoundError:
            return Status("")

    def command(self, text):
        """Has the probe run the command on Ardour's GUI thread; returns its number."""
        self.sequence += 1
        path = os.path.join(self.home.probe, "command")
        with open(path + ".new", "w") as f:
            f.write(f"{self.sequence} {text}\n")
        os.replace(path + ".new", path)
        return self.sequence

    def gui_cpu_time(self):
        """The GUI thread's state and its CPU time in clock ticks; it is the process's main thread."""
        pid = self.process.pid
        with open(f"/proc/{pid}/task/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return fields[0], int(fields[11]) + int(fields[12])

    def frozen(self, what, cpu_then, seconds):
        pid = self.process.pid
        state, cpu_now = self.gui_cpu_time()
        with open(f"/proc/{pid}/task/{pid}/wchan") as f:
            wchan = f.read().strip()
        text = (f"Ardour's GUI thread stopped when the musician {what}: no count for {seconds:.0f} s; the thread "
                f"(task {pid}) is in state {state}, waiting in {wchan}, with {cpu_now - cpu_then} clock ticks of CPU "
                f"time since its last count")
        if shutil.which("gdb"):
            trace = subprocess.run(["gdb", "-batch", "-p", str(pid), "-ex", "thread apply 1 bt 30"],
                                   capture_output=True, text=True, timeout=120)
            frames = [line for line in trace.stdout.splitlines() if line.startswith("#")]
            text += ":\n" + "\n".join(frames or [trace.stderr[-2000:]])
        return text

    def await_(self, what, check, timeout=DEADLINE):
        """The status once check(status) holds. Fails at once when the GUI thread has stopped counting or Ardour has
        ended, and when the time is up."""
        deadline = time.monotonic() + timeout
        last, since, cpu = None, time.monotonic(), None
        while True:
            status = self.status()
            assert status.error is None, f"the probe failed when the musician {what}: {status.error}"
            if status.ticks >= 0 and check(status):
                return status
            if self.process.poll() is not None:
                with open(self.log) as f:
                    raise AssertionError(f"Ardour ended ({self.process.returncode}) when the musician {what}; its "
                                         f"output ends: {f.read()[-3000:]}")
            now = time.monotonic()
            if status.ticks != last:
                last, since, cpu = status.ticks, now, self.gui_cpu_time()[1]
            elif status.ticks >= 0 and now - since > FROZEN:
                raise AssertionError(self.frozen(what, cpu, now - since))
            if now > deadline:
                raise AssertionError(f"when the musician {what}, Ardour did not show what was expected within "
                                     f"{timeout:.0f} s; it shows {status}")
            time.sleep(0.05)


def grab(display, geometry):
    """The pixels of a window's area on the screen, as rows of RGB."""
    left, top, width, height = geometry
    screen = np.asarray(ImageGrab.grab(xdisplay=display).convert("RGB")).astype(int)
    return screen[top:top + height, left:left + width]


def settled(display, geometry):
    """A window's pixels once two grabs in a row agree and show more than one colour."""
    pictures = [None]

    def still():
        picture = grab(display, geometry())
        same = pictures[-1] is not None and picture.shape == pictures[-1].shape and np.array_equal(picture, pictures[-1])
        pictures.append(picture)
        return same and len(np.unique(picture.reshape(-1, 3), axis=0)) > 1
    assert wait_until(still, 30), "the editor's window never settled"
    return pictures[-1]


def plugin_entry(display):
    """Where the mixer strip shows Mivo1, or None: the one band of the colour Ardour's dark theme gives a
    plug-in before the fader."""
    rgb = np.asarray(ImageGrab.grab(xdisplay=display).convert("RGB")).astype(int)
    r, g, b = rgb[..., 0], rgb[..., 1], rgb[..., 2]
    plugin = (r >= 80) & (r <= 125) & (r > 1.8 * g) & (np.abs(g - b) <= 3)
    rows = np.flatnonzero(plugin.sum(axis=1) > 30)
    if not 10 <= rows.size <= 30 or rows[-1] - rows[0] != rows.size - 1:
        return None
    columns = np.flatnonzero(plugin[rows].any(axis=0))
    return int(columns.mean()), int(rows.mean())


@unittest.skipUnless(os.path.exists(ARDOUR) and os.path.exists(ARDOUR_LUA) and all(map(shutil.which, TOOLS)),
                     "Ardour 7, xdotool or xwininfo is not installed (tools/setup.sh installs them)")
class ArdourWindow(unittest.TestCase):
    def setUp(self):
        self.assertEqual(network_interfaces(), {"lo"},
                         "the editor looks for its update: this runs in tests/host/offline.sh")
        self.assertTrue(os.path.isdir(BUNDLE), "MIVO_BUNDLE must name the built Mivo1.vst3")
        self.assertTrue(os.path.isfile(HOST), "MIVO_HOST must name the built mivo-host")
        scratch = tempfile.TemporaryDirectory(prefix="mivo-ardour-window-test-")
        self.addCleanup(scratch.cleanup)
        self.scratch = scratch.name

    def test_ardour_answers_and_shows_each_preset_and_control_move(self):
        names = host_json("info", BUNDLE)["programs"]
        menu = sorted(names)  # Ardour lists the presets by name
        for _, _, step in STEPS:
            expected_values([step] if step else [])  # mivo-host's values, read before Ardour starts

        home = WindowHome(os.path.join(self.scratch, "home"))
        session = home.make_session(os.path.join(self.scratch, "session"))
        display = self.enterContext(x_display())
        x = X(display)
        ardour = Ardour(home, session, display, os.path.join(self.scratch, "ardour.log"))
        self.addCleanup(ardour.stop)

        done = []

        def answers(what, label=None, extra=lambda s: True):
            """Waits for Ardour's GUI thread to count on after the step and show the values of the steps so far."""
            start = ardour.status().ticks
            expected = expected_values(done)

            def shown(status):
                return (status.ticks >= start + 3 and extra(status) and (label is None or status.preset == label)
                        and expected.keys() <= status.values.keys()
                        and all(abs(status.values[n] - v) <= TOLERANCE for n, v in expected.items()))
            try:
                return ardour.await_(what, shown)
            except AssertionError as e:
                status = ardour.status()
                wrong = {n: (status.values.get(n), v) for n, v in expected.items()
                         if abs(status.values.get(n, -1) - v) > TOLERANCE}
                raise AssertionError(f"{e}\n(shown, expected) where they differ: {wrong}; preset shown "
                                     f"{status.preset!r}, expected {label!r}") from None

        ardour.await_("opened the session", lambda s: s.values, timeout=120)
        seq = ardour.command("action Common/show-mixer")
        ardour.await_("showed the mixer", lambda s: s.done >= seq)
        self.assertTrue(wait_until(lambda: plugin_entry(display) is not None, 30), "the mixer shows no Mivo1")
        entry = plugin_entry(display)

        x.click(*entry, repeat=2)
        self.assertTrue(wait_until(lambda: x.visible_named("^Mivo: Mivo1"), 30), "no plug-in window")
        window = x.visible_named("^Mivo: Mivo1")[0]

        def editor():
            """(the host's view, the editor's own window) in the plug-in window, or None."""
            views = [c for c in x.tree(window)[1] if x.tree(c[0])[1]]
            return (views[0], x.tree(views[0][0])[1][0]) if views else None
        self.assertTrue(wait_until(editor, 30), "the plug-in window holds no editor")
        answers("opened the editor")

        # matchbox maximises a main window; a plug-in window is a utility one that it leaves as it is, and the
        # musician makes it as big as the screen. Ardour may keep a window of fixed size as it is.
        natural = x.geometry(window)
        # The pointer away from every control, so that no hover shows in the pictures.
        x.xdotool("mousemove", SCREEN[0] - 1, SCREEN[1] - 1)
        as_made = settled(display, lambda: x.geometry(editor()[1][0]))
        x.xdotool("windowsize", window, *SCREEN)
        tick = ardour.status().ticks
        ardour.await_("made the plug-in window as big as the screen",
                      lambda s: x.geometry(window)[2] > natural[2] or s.ticks >= tick + 30)
        tick = ardour.status().ticks
        ardour.await_("made the plug-in window as big as the screen", lambda s: s.ticks >= tick + 5)
        view, own = editor()
        with self.subTest("the editor keeps its layout in a bigger window"):
            grown = settled(display, lambda: x.geometry(own[0]))
            width, height = EDITOR_SIZE
            moved = np.any(grown[:height, :width] != as_made[:height, :width], axis=2).mean()
            self.assertLess(moved, 0.01, f"share of the editor's pixels that moved in a {view[1]}x{view[2]} view")
            rest = np.concatenate([grown[height:].reshape(-1, 3), grown[:height, width:].reshape(-1, 3)])
            if len(rest):
                colours = np.unique(rest, axis=0)
                self.assertEqual(len(colours), 1, f"the view beyond the editor shows {len(colours)} colours")

        # Back to its size, out of the way of the mixer strip.
        x.xdotool("windowsize", window, natural[2], natural[3])
        x.xdotool("windowmove", window, SCREEN[0] - natural[2] - 20, SCREEN[1] - natural[3] - 20)

        def clear_of_the_strip():
            left, top, width, height = x.geometry(window)
            return width == natural[2] and not (left <= entry[0] < left + width and top <= entry[1] < top + height)
        self.assertTrue(wait_until(clear_of_the_strip, 30), "the plug-in window still covers the mixer strip")

        for what, how, step in STEPS:
            if how.endswith("menu"):
                label = names[int(step.partition(":")[2])]
                index = menu.index(label)
                before = x.visible()
                if how == "strip menu":
                    x.click(*entry, button=3)
                    self.assertTrue(wait_until(lambda: x.menus_since(before), 30),
                                    f"no context menu when the musician {what}")
                    # Presets, the first entry; its menu may have opened already under the pointer.
                    x.keys("Home", "Right")
                    menus = 2
                    # Ardour's own entries come first, the presets last.
                    choose = ["End"] + ["Up"] * (len(menu) - 1 - index)
                else:
                    left, top, width, _ = x.geometry(window)
                    x.click(left + width - 226, top + 16)  # the preset button in the window's top bar
                    menus = 1
                    # The presets alone, with a blank entry last.
                    choose = ["Home"] + ["Down"] * index
                self.assertTrue(wait_until(lambda: x.menus_since(before) >= menus, 30),
                                f"no preset menu when the musician {what}")
                x.keys(*choose, "Return")
                done.append(step)
                answers(what, label)
            elif how == "control":
                done.append(step)
                seq = ardour.command(f"set {step.partition(':')[2]}")
                answers(what, extra=lambda s, seq=seq: s.done >= seq)
            elif how == "close":
                frame = x.tree(window)[0]
                bar = [c for c in x.tree(frame)[1] if c[4] == 0 and c[1] > c[2] and x.tree(c[0])[1]]
                self.assertTrue(bar, "the plug-in window's frame has no title bar")
                close = x.tree(bar[0][0])[1][-1]
                left, top, _, _ = x.geometry(close[0])
                x.click(left + close[1] // 2, top + close[2] // 2)
                self.assertTrue(wait_until(lambda: not x.visible_named("^Mivo: Mivo1"), 30),
                                "the plug-in window stayed open")
                answers(what)


if __name__ == "__main__":
    unittest.main()
