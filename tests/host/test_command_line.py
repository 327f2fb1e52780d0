import json
import os
import unittest

from hostlib import BUNDLE, HostTestCase, host_json, parameter_table, run_host, side_by_side

COMMANDS = ["info", "state", "render", "validate", "editor", "drop-target", "drag-source", "block-calls"]

# Options of the render command, each refused with the rule it broke.
BAD_RENDER_OPTIONS = [
    (["--channels", "0"], "--channels must be a whole number from 1 to 64: 0"),
    (["--channels", "1e12"], "--channels must be a whole number from 1 to 64"),
    (["--channels", "3"], "the plug-in refused 3 output channels"),
    (["--length", "1e12"], "--length must be a time from 0 to 3600 s"),
    (["--length", "-5"], "--length must be a time from 0 to 3600 s"),
    (["--length", "0"], "--length must be more than 0"),
    (["--length", "2.5smp"], "--length must be a time from 0 to 3600 s"),
    (["--length", "4000s"], "--length must be a time from 0 to 3600 s"),
    (["--rate", "100"], "--rate must be a number from 1000 to 192000: 100"),
    (["--rate", "1e9"], "--rate must be a number from 1000 to 192000"),
    (["--rate", "fast"], "--rate must be a number from 1000 to 192000: fast"),
    (["--tempo", "0"], "--tempo must be a number from 1 to 1000"),
    (["--tempo", "nan"], "--tempo must be a number from 1 to 1000"),
    (["--block", "0"], "--block must be whole numbers from 1 to 65536"),
    (["--block", ""], "--block must be whole numbers from 1 to 65536"),
    (["--block", "64,,7"], "--block must be whole numbers from 1 to 65536"),
    (["--block", "1e9"], "--block must be whole numbers from 1 to 65536"),
    (["--timesig", "4"], "--timesig needs NUM/DEN"),
    (["--timesig", "0/4"], "--timesig numerator must be a whole number from 1 to 64"),
    (["--timesig", "7/6"], "--timesig denominator must be 1, 2, 4, 8, 16, 32 or 64"),
    (["--transport", "paused"], "--transport must be playing, stopped or none"),
    (["--ppq", "1e300"], "--ppq must be a number from -1000000 to 1000000"),
    (["--loop", "2"], "--loop needs START:END"),
    (["--loop", "4:2"], "--loop must end after its start"),
    (["--start-playing", "-1"], "--start-playing must be a time from 0 to 3600 s"),
    (["--stop-playing", "1e12s"], "--stop-playing must be a time from 0 to 3600 s"),
    (["--note", "60:100"], "--note needs NOTE:VELOCITY:ON:OFF[:CHANNEL]"),
    (["--note", "128:100:0:1"], "--note number must be a whole number from 0 to 127"),
    (["--note", "60:0:0:1"], "--note velocity must be a whole number from 1 to 127"),
    (["--note", "60:100:0:1:17"], "--note channel must be a whole number from 1 to 16"),
    (["--note", "60:100:x:1"], "--note on time must be a time from 0 to 3600 s"),
    (["--note", "60:100:0:1e30"], "--note off time must be a time from 0 to 3600 s"),
    (["--note", "60:100:2:1"], "--note must end no earlier than it starts"),
    (["--cc", "64:1"], "--cc needs CONTROLLER:VALUE:TIME[:CHANNEL]"),
    (["--cc", "64:128:0"], "--cc value must be a whole number from 0 to 127"),
    (["--cc", "200:1:0"], "--cc controller must be a whole number from 0 to 127"),
    (["--program", "99"], "--program must be a whole number from 0 to 24: 99"),
    (["--program", "-1"], "--program must be a whole number from 0 to 24: -1"),
    (["--program", "2.5"], "--program must be a whole number from 0 to 24"),
    (["--param", "Density"], "--param needs NAME=VALUE"),
    (["--param", "Density=2"], "--param value must be a number from 0 to 1"),
    (["--param", "Nope=0.5"], "no parameter named Nope"),
    (["--warmup", "-1"], "--warmup must be a whole number from 0 to 1000"),
    (["--state-in", "/nonexistent/state.bin"], "cannot read /nonexistent/state.bin"),
    (["stray"], "unexpected argument stray"),
    (["--frobnicate", "1"], "unknown option --frobnicate for render"),
    (["--note"], "option --note needs a value"),
]

# Whole command lines, each refused with its reason.
BAD_COMMAND_LINES = [
    (["dance", BUNDLE], "unknown command dance"),
    (["render", BUNDLE, "--length", "2"], "render needs --out FILE.wav"),
    (["info", "--all"], "missing BUNDLE.vst3"),
    (["info", BUNDLE, "extra"], "unexpected argument extra"),
    (["info", BUNDLE, "--program", "25"], "--program must be a whole number from 0 to 24: 25"),
    (["info", "/nonexistent/Mivo1.vst3"], "no such file or folder"),
    (["state", BUNDLE, "--in", "/nonexistent/state.bin"], "cannot read"),
    (["validate", BUNDLE, "--repeat", "0"], "--repeat must be a whole number from 1 to 1000"),
    (["editor", BUNDLE, "--opens", "0"], "--opens must be a whole number from 1 to 1000"),
    (["editor", BUNDLE, "--length", "-1"], "--length must be a time from 0 to 3600 s"),
    (["editor", BUNDLE, "--at", "1,2,3"], "--at must be X,Y"),
    (["editor", BUNDLE, "--action", "click 10"], "a point must be X,Y or @X,Y"),
    (["editor", BUNDLE, "--action", "click 1.5,2"], "a point must be X,Y or @X,Y"),
    (["editor", BUNDLE, "--action", "drag 1,2"], "needs a point"),
    (["editor", BUNDLE, "--action", "click 1,2 sideways"], "a button must be left, middle or right"),
    (["editor", BUNDLE, "--action", "move 1,2 3,4"], "unexpected 3,4"),
    (["editor", BUNDLE, "--action", "scroll 1,2 left"], "scroll goes up or down"),
    (["editor", BUNDLE, "--action", "wait -1"], "wait seconds must be a number from 0 to 3600"),
    (["editor", BUNDLE, "--action", "shot ../outside"], "a shot name is letters, digits, - and _"),
    (["editor", BUNDLE, "--action", "await a b 1,2,3 5"], "an area is X,Y,W,H in whole pixels"),
    (["editor", BUNDLE, "--action", "await a b 1,2,0,4 5"], "an area is X,Y,W,H in whole pixels"),
    (["editor", BUNDLE, "--action", "await a b 1,2,3,4 -1"], "await seconds must be a number from 0 to 3600"),
    (["editor", BUNDLE, "--action", "await a ../b 1,2,3,4 5"], "a shot name is letters, digits, - and _"),
    (["editor", BUNDLE, "--action", "await-like a b 1,2,3 5"], "an area is X,Y,W,H in whole pixels"),
    (["editor", BUNDLE, "--action", "await-like a b 1,2,3,4 -1"], "await-like seconds must be a number from 0 to 3600"),
    (["editor", BUNDLE, "--action", "await-param Density 5"], "await-param needs NAME=VALUE, NAME<VALUE or NAME>VALUE"),
    (["editor", BUNDLE, "--action", "await-param =0.5 5"], "await-param needs NAME=VALUE, NAME<VALUE or NAME>VALUE"),
    (["editor", BUNDLE, "--action", "await-param Density>2 5"], "await-param value must be a number from 0 to 1"),
    (["editor", BUNDLE, "--action", "await-param Density=0.5"], "needs seconds"),
    (["editor", BUNDLE, "--action", "await-param Density=0.5 soon"], "await-param seconds must be a number from 0"),
    (["editor", BUNDLE, "--action", "await-program two 5"], "await-program must be a whole number from 0 to 100000"),
    (["editor", BUNDLE, "--action", "await-program 2"], "needs seconds"),
    (["editor", BUNDLE, "--action", "await-program 2 -1"], "await-program seconds must be a number from 0 to 3600"),
    (["editor", BUNDLE, "--action", "await-state userPresetId 5"], "await-state needs NAME=TEXT"),
    (["editor", BUNDLE, "--action", "await-state =user 5"], "await-state needs NAME=TEXT"),
    (["editor", BUNDLE, "--action", "await-state a$b=c 5"], "await-state needs NAME=TEXT"),
    (["editor", BUNDLE, "--action", "await-state a=b"], "needs NAME=TEXT and seconds"),
    (["editor", BUNDLE, "--action", "await-state a=b c 1e9"], "await-state seconds must be a number from 0 to 3600"),
    (["editor", BUNDLE, "--action", "await-file 5"], "needs a path and seconds"),
    (["editor", BUNDLE, "--action", "await-file /tmp/x later"], "await-file seconds must be a number from 0 to 3600"),
    (["editor", BUNDLE, "--action", "await-no-file /tmp/x -1"], "await-no-file seconds must be a number from 0"),
    (["editor", BUNDLE, "--action", "key ctrl+$(id)"], "a key is a key name"),
    (["editor", BUNDLE, "--action", "type"], "needs a text"),
    (["editor", BUNDLE, "--action", "set Density"], "set needs NAME=VALUE"),
    (["editor", BUNDLE, "--action", "set Density=2"], "set value must be a number from 0 to 1"),
    (["editor", BUNDLE, "--action", "dance 1,2"], "unknown action dance"),
    (["editor", BUNDLE, "--actions", "/nonexistent/actions.txt"], "cannot read"),
    (["drop-target", "--timeout", "0"], "--timeout must be a number from 0.1 to 3600"),
    (["drag-source", "/nonexistent/phrase.mid", "--timeout", "1"], "no such file"),
    (["block-calls", BUNDLE, "--editor"], "block-calls needs the call counter: run mivo-host with LD_PRELOAD"),
]


class CommandLine(HostTestCase):
    def assertRefused(self, args, message, result=None):
        if result is None:
            result = run_host(*args, check=False)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertEqual(result.stdout, "")
        lines = result.stderr.strip().splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertTrue(lines[0].startswith("mivo-host: "), lines[0])
        self.assertIn(message, lines[0])

    def assertAllRefused(self, cases):
        """Each (command line, message) refused with its message; the command lines run side by side."""
        results = side_by_side(lambda case: run_host(*case[0], check=False), cases)
        for (args, message), result in zip(cases, results):
            with self.subTest(args=args):
                self.assertRefused(args, message, result)

    def test_bad_render_options_are_refused_with_the_rule_they_broke(self):
        self.assertAllRefused([(["render", BUNDLE, "--out", self.path("x.wav"), *args], message)
                               for args, message in BAD_RENDER_OPTIONS])
        self.assertFalse(os.path.exists(self.path("x.wav")))

    def test_bad_command_lines_are_refused_with_their_reason(self):
        self.assertAllRefused(BAD_COMMAND_LINES)

    def test_window_commands_without_a_display_say_so(self):
        for args in (["editor", BUNDLE, "--length", "0"], ["drop-target", "--timeout", "1"]):
            with self.subTest(args=args):
                self.assertRefused(args, "needs an X display")

    def test_help_lists_every_command_and_exits_zero(self):
        for args in ([], ["--help"], ["-h"]):
            with self.subTest(args=args):
                result = run_host(*args)
                self.assertEqual(result.stderr, "")
                for command in COMMANDS:
                    self.assertIn(f"mivo-host {command} ", result.stdout)
                for option in ("--out FILE.wav", "--note N:VEL:ON:OFF[:CH]", "--all", "--repeat N", "--action ACTION",
                               "--opens N", "--copy-to FOLDER", "drag P P [BUTTON]",
                               "await-like SHOT NAME X,Y,W,H SECONDS", "await-param NAME=VALUE SECONDS",
                               "await-program N SECONDS", "await-state NAME=TEXT SECONDS", "await-file PATH SECONDS",
                               "await-no-file PATH SECONDS"):
                    self.assertIn(option, result.stdout)

    def test_a_command_alone_or_with_help_shows_its_own_usage(self):
        for args in (["render"], ["render", "--help"], ["render", BUNDLE, "--out", "x.wav", "-h"]):
            with self.subTest(args=args):
                result = run_host(*args)
                self.assertIn("mivo-host render BUNDLE.vst3", result.stdout)
                self.assertIn("--warmup BLOCKS", result.stdout)
                self.assertNotIn("mivo-host info", result.stdout)
        self.assertFalse(os.path.exists("x.wav"))

    def test_render_without_a_note_warns_and_renders_silence(self):
        result = run_host("render", BUNDLE, "--out", self.path("silent.wav"), "--length", "1")
        self.assertIn("no --note given", result.stderr)
        self.assertEqual(json.loads(result.stdout)["peak"], 0.0)


class InfoParameters(HostTestCase):
    def test_own_parameters_by_default_and_every_one_with_all(self):
        own = [p["name"] for p in host_json("info", BUNDLE)["parameters"]]
        every = [p["name"] for p in host_json("info", BUNDLE, "--all")["parameters"]]
        # With the two JUCE's wrapper adds: "Bypass" and "Program".
        self.assertEqual(len(own), len(parameter_table()) + 2)
        self.assertFalse([name for name in own if name.startswith("MIDI CC ")])
        self.assertEqual([name for name in every if not name.startswith("MIDI CC ")], own)
        self.assertEqual(len(every) - len(own), 2080)


if __name__ == "__main__":
    unittest.main()
