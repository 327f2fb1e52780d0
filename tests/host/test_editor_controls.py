"""The plug-in's own editor in a real window: what it shows and what its controls do to what the host sees."""

import os
import unittest

import numpy as np

from editor_layout import AWAY, EDITOR_SIZE, area, area_arg, at, control
from hostlib import BUNDLE, host_json
from xdisplay import WindowTestCase, pixels, png_size

LOOPBACK_BUNDLE = os.path.normpath(os.environ.get("MIVO_LOOPBACK_BUNDLE", ""))

HELD = ["--note", "48:100:0:3600s", "--note", "55:100:0:3600s"]

PREVIOUS_PRESET = at(control("prevPresetButton"))
NEXT_PRESET = at(control("nextPresetButton"))
UNDO_AREA = control("undoButton")
UNDO = at(UNDO_AREA)
# Along the sliders' tracks, in their lower part.
DENSITY_FROM, DENSITY_TO = at(control("densitySlider"), 8, 22), at(control("densitySlider"), 88, 22)
DECAY = at(control("decaySlider"), 40, 22)
GRID = control("gridPanel")
HEADER = control("header")
HEADER_TEXT_X = HEADER[0] + HEADER[3] + 8  # right of the logo, which is as wide as the header is high
ABOVE_BELOW = control("aboveBelowToggle")

BACKGROUND = (0x07, 0x07, 0x07)
BOX_FILL = (0x0a, 0x0a, 0x0a)  # 0x38141414 over the background
BOX_OUTLINE = (0x33, 0x33, 0x33)


def bright_accent_pixels(path, bounds):
    """How many pixels of the area shine in the accent's cyan at (nearly) full strength."""
    x, y, w, h = bounds
    part = pixels(path)[y:y + h, x:x + w]
    return int(np.count_nonzero((part[:, :, 0] < 160) & (part[:, :, 1] > 170) & (part[:, :, 2] > 220)))


class EditorControls(WindowTestCase):
    def editor(self, *args):
        return host_json("editor", BUNDLE, *args)

    def value(self, report, name):
        return report["parameters"][name]["value"]

    def test_screenshot_shows_the_background_and_the_panel_boxes_at_their_places(self):
        shot = self.path("editor.png")
        self.editor("--length", "0.5s", "--screenshot", shot)
        self.assertEqual(png_size(shot), EDITOR_SIZE)
        image = pixels(shot)

        # Outside the boxes: a corner, the margins left and right, the gap between the top row and the body.
        row, column, right = area("presetRow"), area("padActions"), area("rightPanel")
        middle = right[1] + right[3] // 2
        places = [((2, 2), BACKGROUND), ((area("grid")[0] // 2, middle), BACKGROUND),
                  (((right[0] + right[2] + EDITOR_SIZE[0]) // 2, middle), BACKGROUND),
                  (((column[0] + column[2] + right[0]) // 2, (row[1] + row[3] + right[1]) // 2), BACKGROUND)]
        # Each box: its fill inside its bottom left corner, its outline on its sides above its first control and
        # on its bottom edge.
        for x, y, width, height in (row, column, right):
            places += [((x + 2, y + height - 3), BOX_FILL), ((x, y + 8), BOX_OUTLINE),
                       ((x + width - 1, y + 8), BOX_OUTLINE), ((x + width // 2, y + height - 1), BOX_OUTLINE)]
        for (x, y), colour in places:
            with self.subTest(x=x, y=y):
                self.assertTrue(np.all(np.abs(image[y, x] - colour) <= 2), f"{image[y, x]} at {x},{y}")

    def test_the_preset_buttons_change_the_program_the_host_sees(self):
        self.assertEqual(self.editor("--action", f"click {NEXT_PRESET}", "--action", "await-program 1 5")["program"], 1)
        report = self.editor("--action", f"click {PREVIOUS_PRESET}", "--action", "await-program 24 5")
        self.assertEqual((report["program"], report["programName"]), (24, "Sediment"))

    def test_dragging_the_density_slider_moves_density_and_one_undo_click_brings_it_back(self):
        before = self.value(self.editor("--length", "0"), "Density")
        drag = ["--action", f"drag {DENSITY_FROM} {DENSITY_TO}", "--action", f"await-param Density>{before + 0.2} 5"]

        dragged = self.value(self.editor(*drag), "Density")
        self.assertGreater(dragged, before + 0.2)

        # The edit reaches the history a moment after the release; undo is clickable from then on.
        undo_area = area_arg(UNDO_AREA)
        undone = self.value(self.editor("--shots", self.path("shots"), "--action", f"move {AWAY}", "--action",
                                        "shot before", *drag, "--action", f"move {AWAY}", "--action",
                                        f"await before undoable {undo_area} 5", "--action", f"click {UNDO}",
                                        "--action", f"await-param Density={before} 5"), "Density")
        self.assertAlmostEqual(undone, before, places=4)

    def test_a_click_on_a_compact_slider_gives_the_arrow_keys_to_it(self):
        click = ["--action", f"click {DECAY}"]
        clicked = self.value(self.editor(*click), "Decay")
        raised = self.value(self.editor(*click, "--action", "key Right Right Right Right Right", "--action",
                                        f"await-param Decay>{clicked + 0.001} 5"), "Decay")
        self.assertGreater(raised, clicked + 0.001)

    def test_the_header_shows_its_site_link_whole_under_the_product_name(self):
        for bundle in (BUNDLE, LOOPBACK_BUNDLE):
            with self.subTest(bundle):
                shot = self.path("editor.png")
                host_json("editor", bundle, "--length", "0", "--screenshot", shot)
                x, y, width, height = HEADER
                text = pixels(shot)[y:y + height, HEADER_TEXT_X:x + width]
                # The link is in the accent's cyan, the name in white.
                link_rows = np.flatnonzero(np.any((text[:, :, 2] > 90) & (text[:, :, 2] > text[:, :, 0] + 40), axis=1))
                name_rows = np.flatnonzero(np.any(np.min(text, axis=2) > 150, axis=1))

                self.assertTrue(link_rows.size and name_rows.size, "no link or no name in the header")
                self.assertGreater(name_rows[0], 0, "the name is cut at the header's top")
                self.assertGreater(link_rows[0], name_rows[-1], "the link is not under the name")
                self.assertLess(link_rows[-1], height - 1, "the link is cut at the header's bottom")
                self.assertGreaterEqual(link_rows[-1] - link_rows[0] + 1, 5, f"only rows {link_rows} of the link show")

    def test_the_above_below_toggle_shows_the_new_direction_at_once(self):
        # Program 12 plays the map above the held note, program 13 the one below.
        def toggle(report, name):
            x, y, width, height = ABOVE_BELOW
            return pixels(report["shots"][name])[y:y + height, x:x + width]

        shots = ["--shots", self.path("shots")]
        below = toggle(self.editor(*shots, "--program", "13", "--action", f"move {AWAY}", "--action", "shot below"),
                       "below")
        toggle_area = area_arg(ABOVE_BELOW)

        for what, change in (("a step", f"click {NEXT_PRESET}"), ("a host program change", "program 13")):
            with self.subTest(what):
                report = self.editor(*shots, "--program", "12", "--action", f"move {AWAY}", "--action", "shot above",
                                     "--action", change, "--action", f"move {AWAY}", "--action",
                                     f"await above changed {toggle_area} 5")
                self.assertEqual(report["program"], 13)
                self.assertTrue(np.array_equal(toggle(report, "changed"), below), "the toggle shows another icon")

    def test_held_notes_light_pads_in_the_grid(self):
        # A preset with pads all over the grid; the pads it plays shine brighter than the pads that are only on.
        # While notes play the grid changes with every step, and each shot waits for such a change; silent, it
        # stays as it is.
        def brightest(*notes, shot):
            actions = ["--program", "1", "--shots", self.path("shots"), "--action", f"move {AWAY}", "--action",
                       "shot s0"]
            for i in range(1, 5):
                actions += ["--action", shot(i)]
            shots = self.editor(*notes, *actions)["shots"]
            return max(bright_accent_pixels(path, GRID) for path in shots.values())

        grid_area = area_arg(GRID)
        silent = brightest(shot=lambda i: f"shot s{i}")
        playing = brightest(*HELD, shot=lambda i: f"await s{i - 1} s{i} {grid_area} 5")
        self.assertGreater(playing, silent + 200, f"{playing} bright pixels against {silent}")


if __name__ == "__main__":
    unittest.main()
