"""The editor's preset flows and its MIDI drag-out in a real window, driven by X11 input as a user drives them."""

import json
import os
import re
import subprocess
import unittest
import xml.etree.ElementTree as ET

from hostlib import BUNDLE, HOST, host_json, plugin_xml
from xdisplay import WindowTestCase, differing_pixels

# Points in the editor, from its layout at 480 x 270.
NEXT_PRESET = "258,34"
INIT = "386,34"
BROWSER = "432,83"
SAVE_AS, RENAME, DELETE = "372,83", "396,83", "420,83"
THIRD_ROW = "300,130"  # "Soft Orbit" in the list as it opens on the Default preset
DIALOG_ACTION = "415,205"  # the right-hand button of a dialog: "Discard", "Delete"
DENSITY_FROM, DENSITY_TO = "370,163", "450,163"
MIDI_BUTTON = (226, 205)

PHRASE_DUMP = os.environ.get("MIVO_PHRASE_DUMP", "")

EDITOR_AT = (60, 60)
NOTE, VELOCITY, TEMPO = 60, 100, 120


def preset_values(preset):
    return {p.get("id"): float(p.get("v")) for p in preset.find("Params")}


def state_values(state):
    return {p.get("id"): float(p.get("value")) for p in state.iter("PARAM")}


class EditorPresets(WindowTestCase):
    def setUp(self):
        super().setUp()
        self.presets = self.path(os.path.join(".config", "BRALOM", "Mivo1", "Presets", "User"))
        self.state = self.path("state.bin")

    def editor(self, *actions, args=()):
        """Runs the editor through the actions; returns the report and the root of the state it left."""
        command = ["--state-out", self.state, *args]
        for action in actions:
            command += ["--action", action]
        report = host_json("editor", BUNDLE, *command)
        with open(self.state, "rb") as f:
            return report, ET.fromstring(plugin_xml(f.read()))

    def from_last_state(self):
        kept = self.path("kept-state.bin")
        os.replace(self.state, kept)
        return ("--state-in", kept)

    def preset_files(self):
        return sorted(os.listdir(self.presets)) if os.path.isdir(self.presets) else []

    def read_preset(self, name):
        return ET.parse(os.path.join(self.presets, name)).getroot()

    def test_a_factory_preset_picked_in_the_browser_is_the_program_the_host_sees(self):
        report, _ = self.editor(f"click {BROWSER}", "wait 0.3", f"click {THIRD_ROW}", "wait 0.3")
        self.assertEqual((report["program"], report["programName"]), (2, "Soft Orbit"))

    def test_a_preset_saved_as_renamed_and_deleted_through_its_dialogs(self):
        open_browser = [f"click {BROWSER}", "wait 0.3"]

        # Save As: a name typed into the dialog, then Return.
        save_as = [*open_browser, f"click {SAVE_AS}", "wait 0.3", "type Night Bus", "key Return", "wait 0.3"]
        _, state = self.editor(*save_as, args=("--program", "5"))
        self.assertEqual(self.preset_files(), ["Night Bus.mivopreset"])
        preset = self.read_preset("Night Bus.mivopreset")
        preset_id = preset.get("id")
        self.assertEqual((preset.tag, preset.get("name")), ("Mivo1Preset", "Night Bus"))
        self.assertRegex(preset_id, "^[0-9a-f]{32}$")
        self.assertEqual(preset.get("factoryId"), state.get("presetId"))
        self.assertEqual(int(preset.get("grid")), int(state.get("gridBits"), 16))
        self.assertEqual(int(preset.get("gridBelow")), int(state.get("gridBitsBelow"), 16))
        self.assertEqual(preset.get("seed"), state.get("seed"))
        saved, current = preset_values(preset), state_values(state)
        for name in ("division", "density", "leap", "rhythm", "oscillator", "cutoff", "decay", "volume"):
            self.assertAlmostEqual(saved[name], current[name], places=4, msg=name)
        self.assertEqual((state.get("userPresetId"), state.get("userPresetName")), (preset_id, "Night Bus"))
        os.remove(os.path.join(self.presets, "Night Bus.mivopreset"))

        # The browser lists it at once: after Init and a click on a factory row, End goes to the list's last row
        # and Return loads it.
        _, state = self.editor(*save_as, f"click {INIT}", "wait 0.3", f"click {THIRD_ROW}", "wait 0.3", "key End",
                               "key Return", "wait 0.3", args=("--program", "5"))
        preset_id = self.read_preset("Night Bus.mivopreset").get("id")
        self.assertEqual(state.get("userPresetId"), preset_id)

        # A fresh instance lists it too.
        report, state = self.editor(*open_browser, "key End", "key Return", "wait 0.3")
        self.assertEqual(state.get("userPresetId"), preset_id)
        self.assertEqual(report["program"], 5)
        self.assertAlmostEqual(state_values(state)["density"], saved["density"], places=4)

        # Rename: the field holds the name, selected, so typing replaces it.
        _, state = self.editor(*open_browser, f"click {RENAME}", "wait 0.3", "type Dawn Bus", "key Return", "wait 0.3",
                               args=self.from_last_state())
        self.assertEqual(self.preset_files(), ["Night Bus.mivopreset"], "the file keeps its name")
        renamed = self.read_preset("Night Bus.mivopreset")
        self.assertEqual((renamed.get("id"), renamed.get("name")), (preset_id, "Dawn Bus"))
        self.assertEqual(state.get("userPresetName"), "Dawn Bus")

        # Delete asks first: Return answers "Cancel".
        _, state = self.editor(*open_browser, f"click {DELETE}", "wait 0.3", "key Return", "wait 0.3",
                               args=self.from_last_state())
        self.assertEqual(self.preset_files(), ["Night Bus.mivopreset"])
        self.assertEqual(state.get("userPresetId"), preset_id)

        report, state = self.editor(*open_browser, f"click {DELETE}", "wait 0.3", f"click {DIALOG_ACTION}",
                                    "wait 0.3", args=self.from_last_state())
        self.assertEqual(self.preset_files(), [])
        self.assertEqual((report["program"], report["programName"]), (0, "Default"))
        self.assertIsNone(state.get("userPresetId"))

    def test_stepping_with_unsaved_edits_asks_before_they_are_lost(self):
        shots = self.path("shots")
        edit = [f"drag {DENSITY_FROM} {DENSITY_TO}", "wait 0.6"]

        report, _ = self.editor(*edit, "shot edited", f"click {NEXT_PRESET}", "wait 0.3", "shot asked", "key Escape",
                                "wait 0.3", args=("--shots", shots))
        self.assertEqual(report["program"], 0, "Escape keeps the edited preset")
        self.assertGreater(report["parameters"]["Density"]["value"], 0.7)
        self.assertGreater(differing_pixels(report["shots"]["edited"], report["shots"]["asked"]), 20000,
                           "no page covers the editor")

        report, _ = self.editor(*edit, f"click {NEXT_PRESET}", "wait 0.3", f"click {DIALOG_ACTION}", "wait 0.3")
        self.assertEqual(report["program"], 1, "Discard steps on")


class PhraseDragOut(WindowTestCase):
    """A real drag from the editor's MIDI button into another program's window."""

    TARGET_AT = (700, 100)

    def setUp(self):
        super().setUp()
        self.temp = self.path("tmp")
        os.mkdir(self.temp)

    def start_drop_target(self, timeout):
        target = subprocess.Popen([HOST, "drop-target", "--at", "%d,%d" % self.TARGET_AT, "--timeout", str(timeout),
                                   "--copy-to", self.path("copies")], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  text=True)
        self.addCleanup(target.wait)
        self.addCleanup(target.kill)
        area = json.loads(target.stdout.readline())
        self.assertTrue(area["ready"])
        return target, (area["x"] + area["width"] // 2, area["y"] + area["height"] // 2)

    def drag_out_of_the_midi_button(self, end, *args):
        """Presses on the MIDI button and moves the mouse by hand's pace to the end point, then lets go."""
        start = (EDITOR_AT[0] + MIDI_BUTTON[0], EDITOR_AT[1] + MIDI_BUTTON[1])
        actions = ["wait 1.5", f"down {MIDI_BUTTON[0]},{MIDI_BUTTON[1]}", "wait 0.1"]
        for i in range(1, 21):
            x, y = (start[0] + (end[0] - start[0]) * i // 20, start[1] + (end[1] - start[1]) * i // 20)
            actions += [f"move @{x},{y}", "wait 0.05"]
        actions += ["wait 0.3", f"up @{end[0]},{end[1]}", "wait 1"]

        command = ["editor", BUNDLE, "--at", "%d,%d" % EDITOR_AT, "--state-out", self.path("state.bin"), *args]
        for action in actions:
            command += ["--action", action]
        return host_json(*command, env=dict(os.environ, TMPDIR=self.temp))

    def phrase_files(self):
        return sorted(name for name in os.listdir(self.temp) if re.fullmatch(r"Mivo1-phrase.*\.mid", name))

    def test_the_dropped_file_is_the_phrase_the_plugin_exports_for_that_state(self):
        target, target_centre = self.start_drop_target(timeout=30)
        self.drag_out_of_the_midi_button(target_centre, "--note", f"{NOTE}:{VELOCITY}:0:3600s", "--tempo",
                                         str(TEMPO))

        out, err = target.communicate(timeout=60)
        self.assertEqual(target.returncode, 0, err)
        dropped = json.loads(out)
        self.assertEqual(dropped["files"], [os.path.join(self.temp, "Mivo1-phrase.mid")])
        with open(dropped["copies"][0], "rb") as f:
            dropped_bytes = f.read()

        # The phrase the processor exports for the state the editor left, the same key held at the same tempo.
        reference = self.path("reference.mid")
        dump = subprocess.run([PHRASE_DUMP, self.path("state.bin"), reference, "--tempo", str(TEMPO),
                               "--note", f"{NOTE}:{VELOCITY}"], capture_output=True, text=True, timeout=60)
        self.assertEqual(dump.returncode, 0, dump.stderr)
        with open(reference, "rb") as f:
            expected = f.read()
        self.assertTrue(expected.startswith(b"MThd"))
        self.assertEqual(dropped_bytes, expected)

    def test_without_a_held_key_nothing_is_dragged_and_no_file_is_left(self):
        target, target_centre = self.start_drop_target(timeout=12)
        self.drag_out_of_the_midi_button(target_centre)

        out, _ = target.communicate(timeout=60)
        self.assertEqual((target.returncode, json.loads(out)["files"]), (1, []))
        self.assertEqual(self.phrase_files(), [])


if __name__ == "__main__":
    unittest.main()
