import unittest

from hostlib import BUNDLE, VERSION, HostTestCase, host_json, parameter_table, plugin_xml, run_host

# What saved projects and automation rely on, written out: the host's order and texts.
OWN_PARAMETERS = [
    # name, text at default, texts at 0 and 1 (normalised)
    ("Division", "1/8", "1/2", "1/16"),
    ("Division Feel", "Straight", "Straight", "Triplet"),
    ("Density", "50%", "0%", "100%"),
    ("Leap", "0%", "0%", "100%"),
    ("Rhythm", "0%", "0%", "100%"),
    ("Oscillator", "Sine", "Sine", "Square"),
    ("Cutoff", "1.5 kHz", "180 Hz", "12.0 kHz"),
    ("Decay", "320 ms", "20 ms", "2000 ms"),
    ("Seed", "1", "1", "999999999"),
    ("Volume", "-2.0 dB", "-96.0 dB", "0.0 dB"),
    ("Preset", "Default", "Default", "Sediment"),
]

PROGRAMS = [
    "Default", "Sparse Signals", "Soft Orbit", "Digital Rain", "Clockwork", "Drift", "Random Walk", "Vesper",
    "Lantern", "Harbor", "Glass Teeth", "Afterimage", "Ember", "Subpulse", "Cellar", "Undertow", "Rumble",
    "Low Orbit", "Bass Rain", "Anchor", "Vault", "Tide Pool", "Depth Mivo", "Afterbass", "Sediment",
]


def own_parameters(info):
    return [p for p in info["parameters"] if not p["name"].startswith("MIDI CC ")]


class PluginInfo(HostTestCase):
    def test_identity_buses_and_tail(self):
        info = host_json("info", BUNDLE)
        self.assertEqual(info["name"], "Mivo1")
        self.assertEqual(info["vendor"], "BRALOM")
        self.assertEqual(info["version"], VERSION)
        self.assertEqual(info["category"], "Instrument|Synth")
        self.assertTrue(info["acceptsMidi"])
        self.assertFalse(info["producesMidi"])
        self.assertEqual(info["inputs"], [])
        self.assertEqual([(b["name"], b["channels"]) for b in info["outputs"]], [("Output", 2)])
        self.assertAlmostEqual(info["tailSeconds"], 2.018, places=3)
        self.assertEqual(info["latencySamples"], 0)

    def test_parameters_in_order_with_their_texts(self):
        parameters = own_parameters(host_json("info", BUNDLE))
        names = [p["name"] for p in parameters]
        self.assertEqual(names, [p[0] for p in OWN_PARAMETERS] + ["Bypass", "Program"])
        self.assertEqual(len({p["id"] for p in parameters}), len(parameters))

        for parameter, (name, default_text, low_text, high_text) in zip(parameters, OWN_PARAMETERS):
            with self.subTest(name):
                self.assertEqual(parameter["defaultText"], default_text)
                self.assertEqual(parameter["texts"]["0.00"], low_text)
                self.assertEqual(parameter["texts"]["1.00"], high_text)
                self.assertTrue(parameter["automatable"])

        by_name = {p["name"]: p for p in parameters}
        self.assertEqual(by_name["Density"]["label"], "%")
        self.assertEqual(by_name["Division"]["steps"], 4)
        self.assertEqual(by_name["Preset"]["steps"], 25)

    def test_parameters_are_the_rows_of_the_parameter_table(self):
        info = host_json("info", BUNDLE)
        parameters, table = own_parameters(info), parameter_table()
        self.assertEqual([p["name"] for p in parameters], [row["name"] for row in table] + ["Bypass", "Program"])

        for parameter, row in zip(parameters, table):
            with self.subTest(row["id"]):
                # The parameter keeps its default on its steps, as any value.
                span, interval = row["maximum"] - row["minimum"], row["interval"]
                steps_up = round((row["default"] - row["minimum"]) / interval)
                default = (steps_up * interval / span) ** row["skew"]
                self.assertAlmostEqual(parameter["default"], default, places=5)
                self.assertEqual(parameter["label"], row["label"])
                if row["kind"] == "choice":
                    names = row.get("choices", info["programs"])
                    self.assertEqual((parameter["steps"], parameter["texts"]["1.00"]), (len(names), names[-1]))

    def test_programs_are_the_factory_presets(self):
        info = host_json("info", BUNDLE)
        self.assertEqual(info["programs"], PROGRAMS)
        self.assertEqual(info["currentProgram"], 0)

    def test_program_change_from_the_host_applies_the_preset(self):
        info = host_json("info", BUNDLE, "--program", "13")
        self.assertEqual(info["currentProgram"], 13)
        texts = {p["name"]: p["text"] for p in own_parameters(info)}
        expected = {
            "Division": "1/4", "Division Feel": "Straight", "Oscillator": "Triangle", "Density": "42%",
            "Leap": "22%", "Rhythm": "24%", "Decay": "350 ms", "Seed": "2109876", "Preset": "Subpulse",
            "Volume": "-1.7 dB",
        }
        for name, text in expected.items():
            with self.subTest(name):
                self.assertEqual(texts[name], text)


class ProgramThenParameters(HostTestCase):
    # A program, then parameters that the host sets right after it (normalised), away from the program's own values.
    CASES = [
        (20, {"Leap": 0.77}),
        (13, {"Density": 0.9, "Seed": 0.25}),
        (5, {"Cutoff": 0.2, "Division": 1.0}),
        (24, {"Oscillator": 0.0, "Rhythm": 0.9, "Decay": 0.4}),
    ]
    KEYS = ["--note", "48:100:0:8", "--note", "55:90:0:8", "--length", "8"]

    def state_xml(self, name):
        with open(self.path(name), "rb") as f:
            return plugin_xml(f.read())

    def test_parameters_set_right_after_a_program_change_stay_and_sound_so(self):
        for program, values in self.CASES:
            with self.subTest(program=program):
                params = [arg for name, value in values.items() for arg in ("--param", f"{name}={value!r}")]
                # The reference reaches the same settings with no program change in between: the program's state,
                # saved once it had loaded, then the parameters.
                run_host("render", BUNDLE, "--out", self.path("program.wav"), "--length", "1",
                         "--program", str(program), "--state-out", self.path("program.state"))
                reference, _, _ = self.render("--state-in", self.path("program.state"), *params, *self.KEYS,
                                              "--state-out", self.path("reference.state"), name="reference.wav")
                at_once, _, _ = self.render("--program", str(program), *params, *self.KEYS,
                                            "--state-out", self.path("at-once.state"), name="at-once.wav")

                self.assertEqual(self.state_xml("at-once.state"), self.state_xml("reference.state"))
                self.assertNotEqual(self.state_xml("at-once.state"), self.state_xml("program.state"))
                self.assertGreater(float(abs(reference).max()), 0.01)
                self.assertEqual(float(abs(at_once - reference).max()), 0.0)


class HostErrors(HostTestCase):
    def test_bad_input_gives_one_line_and_non_zero_exit(self):
        cases = [
            ("info", self.path("missing.vst3")),
            ("info", self.scratch.name),
            ("render", BUNDLE),
            ("render", BUNDLE, "--out", self.path("x.wav"), "--note", "60:100"),
            ("render", BUNDLE, "--out", self.path("x.wav"), "--rate", "fast"),
            ("render", BUNDLE, "--out", self.path("x.wav"), "--frobnicate", "1"),
            ("dance", BUNDLE),
        ]
        for args in cases:
            with self.subTest(args=args):
                result = run_host(*args, check=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)
                self.assertEqual(result.stdout, "")


class Validation(HostTestCase):
    def test_validator_checks_pass(self):
        report = host_json("validate", BUNDLE, "--repeat", "5")
        failed = [c for c in report["checks"] if not c["passed"]]
        self.assertEqual(failed, [])
        self.assertTrue(report["passed"])
        names = [c["check"] for c in report["checks"]]
        self.assertIn("mono output accepted", names)
        self.assertIn("sweep Volume", names)


class Silence(HostTestCase):
    def test_no_key_held_renders_digital_silence(self):
        for transport in ("playing", "stopped", "none"):
            with self.subTest(transport=transport):
                samples, rate, _ = self.render("--transport", transport, "--length", "4", "--rate", "44100")
                self.assertEqual(rate, 44100)
                self.assertEqual(samples.shape, (4 * 44100 // 2, 2))
                self.assertEqual(float(abs(samples).max()), 0.0)


if __name__ == "__main__":
    unittest.main()
