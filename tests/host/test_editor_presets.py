"""The editor's preset flows and its MIDI drag-out in a real window, driven by X11 input as a user drives them."""

import json
import os
import re
import subprocess
import unittest
import xml.etree.ElementTree as ET

import numpy as np

from editor_layout import AWAY, EDITOR, area, area_arg, at, control, point
from hostlib import BUNDLE, HOST, host_json, parameter_table, plugin_xml
from xdisplay import WindowTestCase, differing_pixels, pixels

PREVIOUS_PRESET = at(control("prevPresetButton"))
NEXT_PRESET = at(control("nextPresetButton"))
INIT = at(control("initButton"))
BROWSER = at(control("browserButton"))
SAVE_AS, RENAME, DELETE = (at(control(name, browser_open=True))
                           for name in ("savePresetAsButton", "renamePresetButton", "deletePresetButton"))
DIALOG_ACTION = "415,205"  # the right-hand button of a dialog: "Discard", "Delete"
# Along the slider's track, in its lower part.
DENSITY_FROM, DENSITY_TO = at(control("densitySlider"), 8, 22), at(control("densitySlider"), 88, 22)
MIDI_BUTTON = point(control("midiDragButton"))
LABEL_BOUNDS = control("presetLabel")
LABEL = area_arg(LABEL_BOUNDS)
LIST = control("presetBrowser", browser_open=True)
BROWSER_PANEL = area("rightPanel")
LIST_AREA = area_arg(LIST)
GRID_AREA = area_arg(control("gridPanel"))  # the pads, which a dialog dims and nothing else changes here
WHOLE = area_arg(EDITOR)
ROW_HEIGHT = 22
CURRENT_ROW = (0x40, 0x97, 0xae)  # the current preset's row in the list, not hovered
# The label's rows, and the last nine of the 22 characters that fill it squeezed: where " (edited)" ends a long
# name.
LABEL_ROWS = slice(LABEL_BOUNDS[1], LABEL_BOUNDS[1] + LABEL_BOUNDS[3])
MARK_COLUMNS = slice(LABEL_BOUNDS[0] + LABEL_BOUNDS[2] - 35, LABEL_BOUNDS[0] + LABEL_BOUNDS[2] - 5)
# How long an action may take to show; a busy machine takes its time.
SECONDS = 15


def current_rows(image):
    """The rows (y) of the browser's list that show the current preset's colour at the list's left edge."""
    x, y, _, height = LIST
    column = image[y:y + height, x + 3]
    return [y + i for i, colour in enumerate(column) if np.all(np.abs(colour - CURRENT_ROW) <= 3)]


def user_preset(name, valid=True):
    """The text of a user preset file; without its "Params" it is listed but holds no values to load."""
    preset_id = "user." + name.lower().replace(" ", "-")
    params = "<Params/>" if valid else ""
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<Mivo1Preset id="{preset_id}" name="{name}" '
            f'factoryId="factory.lantern" grid="1" gridBelow="1" direction="0" scale="0" seed="7">{params}'
            '</Mivo1Preset>\n')


def step_to(button):
    """Steps with a preset button and waits until the label shows the change."""
    return ["shot unstepped", f"click {button}", f"move {AWAY}", f"await unstepped stepped {LABEL} {SECONDS}"]


def open_browser(name="opened"):
    return ["shot closed", f"click {BROWSER}", f"move {AWAY}", f"await closed {name} {LIST_AREA} {SECONDS}"]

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
        command = ["--state-out", self.state, "--shots", self.path("shots"), *args]
        for action in actions:
            command += ["--action", action]
        report = host_json("editor", BUNDLE, *command)
        with open(self.state, "rb") as f:
            return report, ET.fromstring(plugin_xml(f.read()))

    def shot(self, report, name):
        return pixels(report["shots"][name])

    def add_user_presets(self, *presets):
        """Writes user preset files, each given by its name or as (name, valid)."""
        os.makedirs(self.presets, exist_ok=True)
        for preset in presets:
            name, valid = (preset, True) if isinstance(preset, str) else preset
            with open(os.path.join(self.presets, name + ".mivopreset"), "w") as f:
                f.write(user_preset(name, valid))

    def current_row_centre(self, image):
        """The point in the middle of the current preset's row, which must show whole in the list."""
        rows = current_rows(image)
        self.assertTrue(rows, "the current preset's row is not in view")
        self.assertEqual(len(rows), rows[-1] - rows[0] + 1, rows)
        self.assertGreaterEqual(len(rows), ROW_HEIGHT - 2, f"only part of the current row shows: {rows}")
        return LIST[0] + 50, (rows[0] + rows[-1]) // 2

    def current_row_of_a_fresh_browser(self, *args):
        report, _ = self.editor(*open_browser(), args=args)
        return self.current_row_centre(self.shot(report, "opened"))

    def from_last_state(self):
        kept = self.path("kept-state.bin")
        os.replace(self.state, kept)
        return ("--state-in", kept)

    def preset_files(self):
        return sorted(os.listdir(self.presets)) if os.path.isdir(self.presets) else []

    def read_preset(self, name):
        return ET.parse(os.path.join(self.presets, name)).getroot()

    def test_a_factory_preset_picked_in_the_browser_is_the_program_the_host_sees(self):
        # "Soft Orbit" is two rows below "Default", which is current.
        x, y = self.current_row_of_a_fresh_browser()
        report, _ = self.editor(*open_browser(), f"click {x},{y + 2 * ROW_HEIGHT}", f"move {AWAY}",
                                f"await opened picked {LABEL} {SECONDS}")
        self.assertEqual((report["program"], report["programName"]), (2, "Soft Orbit"))

    def test_the_browser_opens_with_the_current_preset_in_view(self):
        self.add_user_presets("Alder", "Birch", "Cedar")
        cases = [
            ("the first factory preset", ["--program", "0"], [], 0),
            ("a middle one", ["--program", "12"], [], 12),
            ("the last factory preset", ["--program", "24"], [], 24),
            ("the first user preset", ["--program", "24"], step_to(NEXT_PRESET), "user.alder"),
            ("the last user preset", ["--program", "0"], step_to(PREVIOUS_PRESET), "user.cedar"),
        ]
        for what, args, select, expected in cases:
            with self.subTest(what):
                report, state = self.editor(*select, *open_browser(), args=args)
                self.assertEqual(state.get("userPresetId") if isinstance(expected, str) else report["program"],
                                 expected)
                self.current_row_centre(self.shot(report, "opened"))

    def test_stepping_passes_over_a_user_preset_that_cannot_be_loaded_and_a_click_on_it_says_why(self):
        self.add_user_presets("Alder", ("Birch", False), "Cedar")

        _, state = self.editor(*step_to(NEXT_PRESET), "shot alder", f"click {NEXT_PRESET}", f"move {AWAY}",
                               f"await alder cedar {LABEL} {SECONDS}", args=("--program", "24"))
        self.assertEqual(state.get("userPresetId"), "user.cedar", "Next stops at the one that cannot be loaded")

        # In the list Birch is the row above Cedar, the current one.
        x, y = self.current_row_of_a_fresh_browser("--state-in", self.state)
        report, state = self.editor(*open_browser(), f"click {x},{y - ROW_HEIGHT}", f"move {AWAY}",
                                    f"await opened told {WHOLE} {SECONDS}", "key Return", f"move {AWAY}",
                                    f"await told closed-again {WHOLE} {SECONDS}", args=self.from_last_state())
        told, opened = self.shot(report, "told"), self.shot(report, "opened")
        self.assertGreater(np.count_nonzero(np.any(told != opened, axis=2)), EDITOR[2] * EDITOR[3] // 2,
                           "no dialog covers it")
        # Return closes it; the browser's panel shows the clicked row selected, and nothing else changed.
        changed = np.any(self.shot(report, "closed-again") != opened, axis=2)
        x, y, width, height = BROWSER_PANEL
        changed[y:y + height, x:x + width] = False
        self.assertEqual(np.argwhere(changed).tolist(), [], "the dialog did not close, or more than the browser changed")
        self.assertEqual(state.get("userPresetId"), "user.cedar")

    def test_the_edited_mark_shows_after_every_name_that_fits_the_label_only_shortened(self):
        # Each label below holds 22 characters, as many as fit squeezed: their last nine, " (edited)", are drawn
        # alike. "Harbour Light" fits whole, so its label shows what the mark looks like.
        self.add_user_presets("Harbour Light", "Midnight Harbour Lights")
        edit = ["shot unedited", f"drag {DENSITY_FROM} {DENSITY_TO}", f"move {AWAY}",
                f"await unedited edited {LABEL} {SECONDS}"]
        cases = {
            "Harbour Light": (step_to(NEXT_PRESET), ("--program", "24")),
            "Sparse Signals": ([], ("--program", "1")),
            "Midnight Harbour Lights": (step_to(PREVIOUS_PRESET), ("--program", "0")),
        }
        labels = {}
        for name, (select, args) in cases.items():
            report, _ = self.editor(*select, *edit, args=args)
            labels[name] = {shot: self.shot(report, shot)[LABEL_ROWS] for shot in ("unedited", "edited")}

        mark = labels["Harbour Light"]["edited"][:, MARK_COLUMNS]
        self.assertFalse(np.array_equal(mark, labels["Harbour Light"]["unedited"][:, MARK_COLUMNS]))
        for name in ("Sparse Signals", "Midnight Harbour Lights"):
            with self.subTest(name):
                self.assertTrue(np.array_equal(labels[name]["edited"][:, MARK_COLUMNS], mark),
                                "the label does not end in the whole mark")

    def test_a_preset_saved_as_renamed_and_deleted_through_its_dialogs(self):
        night_bus = os.path.join(self.presets, "Night Bus.mivopreset")

        def answer(button, name="dialog"):
            """Clicks a button of the open browser and waits until its dialog covers the editor."""
            return [f"click {button}", f"move {AWAY}", f"await opened {name} {WHOLE} {SECONDS}"]

        # Save As: a name typed into the dialog, then Return; the dialog has gone once the pads are no longer dimmed,
        # and a click before that would land on it.
        save_as = [*open_browser(), *answer(SAVE_AS), "type Night Bus", "key Return",
                   f"await-file {night_bus} {SECONDS}", f"await-state userPresetName=Night Bus {SECONDS}",
                   f"await-like opened saved {GRID_AREA} {SECONDS}"]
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
        # The seed's exact value is the attribute's.
        for name in (row["id"] for row in parameter_table() if row["presetPlace"] >= 0 and row["id"] != "seed"):
            self.assertAlmostEqual(saved[name], current[name], places=4, msg=name)
        self.assertEqual((state.get("userPresetId"), state.get("userPresetName")), (preset_id, "Night Bus"))
        os.remove(night_bus)

        # The browser lists it at once: after Init and a click on a factory row, End goes to the list's last row
        # and Return loads it.
        x, y = self.current_row_of_a_fresh_browser()
        _, state = self.editor(*save_as, f"click {INIT}", f"await-program 0 {SECONDS}",
                               f"await-state userPresetName= {SECONDS}", f"click {x},{y}", "key End", "key Return",
                               f"await-state userPresetName=Night Bus {SECONDS}",
                               args=("--program", "5"))
        preset_id = self.read_preset("Night Bus.mivopreset").get("id")
        self.assertEqual(state.get("userPresetId"), preset_id)

        # A fresh instance lists it too.
        report, state = self.editor(*open_browser(), "key End", "key Return",
                                    f"await-state userPresetName=Night Bus {SECONDS}")
        self.assertEqual(state.get("userPresetId"), preset_id)
        self.assertEqual(report["program"], 5)
        self.assertAlmostEqual(state_values(state)["density"], saved["density"], places=4)

        # Rename: the field holds the name, selected, so typing replaces it.
        _, state = self.editor(*open_browser(), *answer(RENAME), "type Dawn Bus", "key Return",
                               f"await-state userPresetName=Dawn Bus {SECONDS}", args=self.from_last_state())
        self.assertEqual(self.preset_files(), ["Night Bus.mivopreset"], "the file keeps its name")
        renamed = self.read_preset("Night Bus.mivopreset")
        self.assertEqual((renamed.get("id"), renamed.get("name")), (preset_id, "Dawn Bus"))
        self.assertEqual(state.get("userPresetName"), "Dawn Bus")

        # Delete asks first: Return answers "Cancel", and the dialog goes.
        _, state = self.editor(*open_browser(), *answer(DELETE), "key Return",
                               f"await-like opened again {GRID_AREA} {SECONDS}", args=self.from_last_state())
        self.assertEqual(self.preset_files(), ["Night Bus.mivopreset"])
        self.assertEqual(state.get("userPresetId"), preset_id)

        report, state = self.editor(*open_browser(), *answer(DELETE), f"click {DIALOG_ACTION}",
                                    f"await-no-file {night_bus} {SECONDS}", f"await-program 0 {SECONDS}",
                                    f"await-state userPresetId= {SECONDS}",
                                    args=self.from_last_state())
        self.assertEqual(self.preset_files(), [])
        self.assertEqual((report["program"], report["programName"]), (0, "Default"))
        self.assertIsNone(state.get("userPresetId"))

    def test_stepping_with_unsaved_edits_asks_before_they_are_lost(self):
        shots = self.path("shots")
        edit = ["shot unedited", f"drag {DENSITY_FROM} {DENSITY_TO}", f"move {AWAY}",
                f"await-param Density>0.7 {SECONDS}", f"await unedited edited {LABEL} {SECONDS}"]
        ask = [f"click {NEXT_PRESET}", f"move {AWAY}", f"await edited asked {WHOLE} {SECONDS}"]

        report, _ = self.editor(*edit, *ask, "key Escape", f"await-like edited kept {GRID_AREA} {SECONDS}",
                                args=("--shots", shots))
        self.assertEqual(report["program"], 0, "Escape keeps the edited preset")
        self.assertGreater(report["parameters"]["Density"]["value"], 0.7)
        self.assertGreater(differing_pixels(report["shots"]["edited"], report["shots"]["asked"]), 20000,
                           "no page covers the editor")

        report, _ = self.editor(*edit, *ask, f"click {DIALOG_ACTION}", f"await-program 1 {SECONDS}")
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
                                   "--copy-to", self.path("copies"), "--taking-file", self.path("taking")],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(target.wait)
        self.addCleanup(target.kill)
        area = json.loads(target.stdout.readline())
        self.assertTrue(area["ready"])
        return target, (area["x"] + area["width"] // 2, area["y"] + area["height"] // 2)

    def drag_out_of_the_midi_button(self, end, *args, ready=(), taken=True, done=()):
        """Presses on the MIDI button and moves the mouse by hand's pace to the end point, then lets go; the ready
        actions come first and the done ones last.

        The pauses within the gesture are the hand's: the drag starts only after the mouse moved on from the
        pressed button. A drag the target is to take is let go once the target says it would take it.
        """
        start = (EDITOR_AT[0] + MIDI_BUTTON[0], EDITOR_AT[1] + MIDI_BUTTON[1])
        actions = [*ready, f"down {MIDI_BUTTON[0]},{MIDI_BUTTON[1]}", "wait 0.1"]
        for i in range(1, 21):
            x, y = (start[0] + (end[0] - start[0]) * i // 20, start[1] + (end[1] - start[1]) * i // 20)
            actions += [f"move @{x},{y}", "wait 0.05"]
        if taken:
            actions.append(f"await-file {self.path('taking')} {SECONDS}")
        actions += [f"up @{end[0]},{end[1]}", *done]

        command = ["editor", BUNDLE, "--at", "%d,%d" % EDITOR_AT, "--state-out", self.path("state.bin"),
                   "--shots", self.path("shots"), *args]
        for action in actions:
            command += ["--action", action]
        return host_json(*command, env=dict(os.environ, TMPDIR=self.temp))

    def phrase_files(self):
        return sorted(name for name in os.listdir(self.temp) if re.fullmatch(r"Mivo1-phrase.*\.mid", name))

    def test_the_dropped_file_is_the_phrase_the_plugin_exports_for_that_state(self):
        target, target_centre = self.start_drop_target(timeout=30)
        # The grid shows the held key playing before the drag, and the target's copy of the drop ends the session.
        playing = [f"move {AWAY}", "shot held", f"await held playing {GRID_AREA} 10"]
        copied = f"await-file {os.path.join(self.path('copies'), 'Mivo1-phrase.mid')} 10"
        self.drag_out_of_the_midi_button(target_centre, "--note", f"{NOTE}:{VELOCITY}:0:3600s", "--tempo",
                                         str(TEMPO), ready=playing, done=[copied])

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
        self.drag_out_of_the_midi_button(target_centre, taken=False)

        out, _ = target.communicate(timeout=60)
        self.assertEqual((target.returncode, json.loads(out)["files"]), (1, []))
        self.assertEqual(self.phrase_files(), [])


if __name__ == "__main__":
    unittest.main()
