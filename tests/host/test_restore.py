import random
import re
import unittest

from hostlib import BUNDLE, HostTestCase, factory_preset_count, host_json, parameter_table, plugin_xml, side_by_side

TOLERANCE = 1e-5
# Drawn from the upper half of their steps: busy and loud enough for the render to have something to compare.
LOUD_ENOUGH = ("Density", "Volume")


def choices():
    """The choices' numbers of choices by host name, but for "preset", whose preset sets the others."""
    return {row["name"]: len(row["choices"]) for row in parameter_table() if "choices" in row}


def continuous():
    return [row for row in parameter_table() if row["kind"] != "choice"]


# Values are drawn on the parameters' own steps, which the plug-in snaps to, so the plug-in holds what the host set.
def draw_continuous(rng, row):
    steps = round((row["maximum"] - row["minimum"]) / row["interval"])
    lowest = steps // 2 if row["name"] in LOUD_ENOUGH else 0
    return (rng.randint(lowest, steps) / steps) ** row["skew"]


def draw_settings(rng, prefix, avoid):
    """Options that set every parameter away from its value in `avoid`: either a program followed by values for
    all the others, or the preset parameter alone, whose preset sets the others."""
    presets = factory_preset_count()
    preset = rng.choice([p for p in range(presets) if p / (presets - 1) != avoid.get("Preset")])
    values = {"Preset": preset / (presets - 1)}
    if rng.random() < 0.5:
        return [f"--{prefix}", f"Preset={values['Preset']!r}"], values

    for name, count in choices().items():
        values[name] = rng.choice([i / (count - 1) for i in range(count) if i / (count - 1) != avoid.get(name)])
    for row in continuous():
        name = row["name"]
        values[name] = draw_continuous(rng, row)
        while abs(values[name] - avoid.get(name, -1)) < 0.01:
            values[name] = draw_continuous(rng, row)

    options = [f"--{prefix}-program", str(preset)]
    for name, value in values.items():
        if name != "Preset":
            options += [f"--{prefix}", f"{name}={value!r}"]
    return options, values


class RestoreThroughTheHost(HostTestCase):
    def assertReadsAsSet(self, read, values):
        self.assertEqual(read["program"], round(values["Preset"] * (factory_preset_count() - 1)))
        for name, value in values.items():
            self.assertAlmostEqual(read["values"][name], value, delta=TOLERANCE, msg=name)

    def assertReadsAsSaved(self, report):
        saved, moved, restored = report["saved"], report["moved"], report["restored"]
        # The preset parameter names the program; before a restore the host's own program value may lag behind it.
        preset = saved["values"]["Preset"]
        self.assertNotAlmostEqual(moved["values"]["Preset"], preset, delta=TOLERANCE)
        self.assertEqual(restored["program"], round(preset * (factory_preset_count() - 1)))
        self.assertAlmostEqual(restored["values"]["Program"], preset, delta=TOLERANCE)
        for name, value in saved["values"].items():
            if name != "Program":
                self.assertAlmostEqual(restored["values"][name], value, delta=TOLERANCE, msg=name)
        self.assertEqual(restored["state"], saved["state"])

    def test_the_host_reads_the_restored_state_the_moment_the_restore_returns(self):
        rounds = []
        for into in ("same", "second"):
            for round_seed in range(20):
                rng = random.Random(f"{into}-{round_seed}")
                save, saved = draw_settings(rng, "save", {})
                move, moved = draw_settings(rng, "move", saved)
                rounds.append((into, round_seed, save + move, saved, moved))

        reports = side_by_side(lambda r: host_json("restore", BUNDLE, *r[2], "--into", r[0], "--render", "48000"),
                               rounds)

        for (into, round_seed, _, saved, moved), report in zip(rounds, reports):
            with self.subTest(into=into, round_seed=round_seed):
                # The parameters set right after a program change are the ones that stay.
                self.assertReadsAsSet(report["saved"], saved)
                self.assertReadsAsSet(report["moved"], moved)
                self.assertReadsAsSaved(report)

                # Blocks rendered right after the restore, with no pause, sound as the saved instance did.
                self.assertEqual(report["largestDifference"], 0.0)
                self.assertGreater(report["referencePeak"], 0.01)

    def test_choosing_a_preset_through_its_parameter_moves_the_hosts_program(self):
        for preset in (1, 12, 24, 0):
            with self.subTest(preset=preset):
                value = preset / (factory_preset_count() - 1)
                saved = host_json("restore", BUNDLE, "--save", f"Preset={value!r}")["saved"]
                self.assertEqual(saved["program"], preset)
                self.assertAlmostEqual(saved["values"]["Program"], value, delta=TOLERANCE)

    def test_seed_text_and_state_keep_to_the_seeds_range_at_the_ends_and_between(self):
        cases = [("1", "0.5", "999999999", "500000000"), ("0", "0.25", "1", "250000000")]
        for saved, moved, saved_text, moved_text in cases:
            with self.subTest(saved=saved):
                report = host_json("restore", BUNDLE, "--save", f"Seed={saved}", "--move", f"Seed={moved}")
                self.assertEqual(report["saved"]["texts"]["Seed"], saved_text)
                self.assertEqual(report["moved"]["texts"]["Seed"], moved_text)
                self.assertEqual(report["restored"]["texts"]["Seed"], saved_text)

                xml = plugin_xml(bytes.fromhex(report["restored"]["state"]))
                self.assertIn(f' seed="{saved_text}"', xml)
                entry = re.search(r'<PARAM id="seed" value="([^"]+)"', xml)
                self.assertEqual(float(entry.group(1)), float(saved_text))


if __name__ == "__main__":
    unittest.main()
