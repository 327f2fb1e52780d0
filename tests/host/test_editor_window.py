import time
import unittest

from editor_layout import AWAY, EDITOR, area_arg
from hostlib import BUNDLE, host_json, run_host
from xdisplay import SCREEN, WindowTestCase, colour_count, differing_pixels, png_size

# These hold for any editor the plug-in has: nothing here depends on how it looks.
HELD = ["--note", "48:100:0:3600s", "--note", "60:100:0:3600s"]
RATE, BLOCK = 48000, 512
WHOLE = area_arg(EDITOR)


class EditorWindow(WindowTestCase):
    def editor(self, *args):
        return host_json("editor", BUNDLE, *args)

    def test_window_shows_the_editor_at_its_own_size_where_asked(self):
        shot = self.path("editor.png")
        started = time.monotonic()
        report = self.editor("--at", "40,30", *HELD, "--length", "1s", "--screenshot", shot)
        elapsed = time.monotonic() - started

        area = report["editor"]
        self.assertEqual((area["x"], area["y"]), (40, 30))
        self.assertLessEqual(area["x"] + area["width"], SCREEN[0])
        self.assertLessEqual(area["y"] + area["height"], SCREEN[1])
        self.assertEqual(png_size(shot), (area["width"], area["height"]))
        self.assertGreater(colour_count(shot), 16, "the editor's area is blank")

        # The song played for the second the editor was open, and never ran ahead of real time.
        played = report["blocks"] * BLOCK / RATE
        self.assertGreater(played, 0.9)
        self.assertLess(played, elapsed + 0.1)

    def test_mouse_drags_across_the_editor_move_a_parameter_the_host_sees(self):
        before = self.editor("--length", "0")
        width, height = before["editor"]["width"], before["editor"]["height"]
        drags = []
        # From the middle rightwards: the parameter controls are on the editor's right half.
        for y in range(8, height, 16):
            drags += ["--action", f"drag {width * 6 // 10},{y} {width * 9 // 10},{y}", "--action", "key Escape"]
        after = self.editor(*drags)

        moved = [name for name, p in after["parameters"].items() if p["value"] != before["parameters"][name]["value"]]
        self.assertTrue(moved, "no parameter moved")

    def test_host_changes_reach_the_open_editor_and_the_report(self):
        shots = self.path("shots")
        report = self.editor("--shots", shots, "--action", f"move {AWAY}", "--action", "shot before", "--action",
                             "program 13", "--action", "await-program 13 10", "--action", "set Density=0.25",
                             "--action", "await-param Density=0.25 5", "--action", f"await before after {WHOLE} 5")
        self.assertEqual((report["program"], report["programName"]), (13, "Subpulse"))
        self.assertAlmostEqual(report["parameters"]["Density"]["value"], 0.25, places=3)
        self.assertEqual(report["parameters"]["Preset"]["text"], "Subpulse")
        self.assertGreater(differing_pixels(report["shots"]["before"], report["shots"]["after"]), 0)

    def test_a_script_with_every_kind_of_action_runs_to_its_end(self):
        script = self.path("actions.txt")
        with open(script, "w") as f:
            f.write(f"""# every verb once
move 10,10
move @5,5
click 20,20
double-click 30,30 left
down 40,40
up 40,40
drag 50,50 60,60
scroll 100,100 down 2
keydown shift
click 5,5
keyup shift
key Escape
type hi
wait 0.1
shot middle

set Volume=0.5
await-param Volume=0.5 5
await-param Volume<0.6 5
await-param Volume>0.4 5
program 2
await-program 2 10
await-state presetIndex=2 5
await-state userPresetId= 5
await-file {script} 5
await-no-file {self.path("no such file")} 5
""")
        report = self.editor("--actions", script, "--shots", self.path("shots"), "--action", "key Escape")
        self.assertEqual(report["program"], 2)
        self.assertEqual(list(report["shots"]), ["middle"])
        self.assertEqual(png_size(report["shots"]["middle"]), (report["editor"]["width"], report["editor"]["height"]))

    def test_await_gives_the_first_shot_that_differs_and_fails_when_nothing_does_in_time(self):
        shots = ["--shots", self.path("shots"), "--action", f"move {AWAY}", "--action", "shot before"]
        report = self.editor(*shots, "--action", "program 13", "--action", f"await before after {WHOLE} 10")
        self.assertGreater(differing_pixels(report["shots"]["before"], report["shots"]["after"]), 0)

        started = time.monotonic()
        result = run_host("editor", BUNDLE, *shots, "--action", "await before after 0,0,40,10 1.5", check=False)
        self.assertEqual(result.returncode, 2)
        self.assertIn("the area still looked as in before after 1.5 s", result.stderr)
        self.assertGreaterEqual(time.monotonic() - started, 1.5)

    def test_each_await_fails_at_its_deadline_saying_what_was_still_the_case(self):
        shots = ["--shots", self.path("shots"), "--action", f"move {AWAY}", "--action", "shot before"]
        cases = [
            (["--action", "await-param Volume>0.99 1"], "Volume was still 0."),
            (["--action", "await-param Volume<0.01 1"], "Volume was still 0."),
            (["--action", "await-program 3 1"], "the program was still 0"),
            (["--action", "await-state userPresetName=Nowhere 1"], 'the state\'s userPresetName was still ""'),
            (["--action", f"await-file {self.path('never')} 1"], f"no file {self.path('never')}"),
            (["--action", f"await-no-file {self.scratch.name} 1"], f"the file {self.scratch.name} was still there"),
            ([*shots, "--action", "program 13", "--action", f"await before after {WHOLE} 10", "--action",
              f"await-like before back {WHOLE} 1"], "the area still looked other than in before"),
        ]
        for args, message in cases:
            with self.subTest(args=args[-1]):
                started = time.monotonic()
                result = run_host("editor", BUNDLE, *args, check=False)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertIn(" after 1 s", result.stderr)
                self.assertGreaterEqual(time.monotonic() - started, 1)

    def test_script_errors_known_only_to_the_plug_in_stop_before_the_window_opens(self):
        cases = [
            (["--action", "set Nope=0.5"], "no parameter named Nope"),
            (["--action", "program 25"], "program must be from 0 to 24"),
            (["--action", "shot first"], "shots need --shots FOLDER"),
            (["--shots", self.path("shots"), "--action", "await first then 0,0,9,9 1"], "no shot first is taken before it"),
            (["--shots", self.path("shots"), "--action", "await-like first then 0,0,9,9 1"],
             "no shot first is taken before it"),
            (["--action", "await-param Nope>0.5 1"], "no parameter named Nope"),
            (["--action", "await-program 25 1"], "program must be from 0 to 24"),
            (["--automate", "Nope"], "no parameter named Nope"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = run_host("editor", BUNDLE, *args, check=False)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertIn(message, result.stderr)
                self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)

    def test_opening_and_closing_a_hundred_times_while_playing_and_automating(self):
        shot = self.path("last.png")
        report = self.editor("--opens", "100", "--length", "0", *HELD, "--automate", "Density", "--automate",
                             "Cutoff", "--action", "set Volume=0.6", "--screenshot", shot)
        self.assertEqual(report["opens"], 100)
        self.assertGreater(report["blocks"], 0)
        self.assertAlmostEqual(report["parameters"]["Volume"]["value"], 0.6, places=3)
        self.assertGreater(colour_count(shot), 16, "the last editor's area is blank")


if __name__ == "__main__":
    unittest.main()
