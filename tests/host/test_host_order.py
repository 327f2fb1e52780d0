"""Host calls in the order a DAW makes them, through JUCE's VST3 hosting: programs, edits, moves of "Preset",
saves and restores, from the host's message thread and from a thread of its own, with and without blocks between
the calls (each block hands the host's copy of the program and "Preset" back to the plug-in). The change made last
is the one that holds; what the host reads is what the plug-in saves and what it sounds like."""

import functools
import random
import unittest

from hostlib import BUNDLE, HostTestCase, factory_preset_count, host_json, side_by_side

TOLERANCE = 1e-6


@functools.lru_cache(maxsize=None)
def program_values(program):
    """What the host reads once a program has loaded: the program's own values, normalised."""
    info = host_json("info", BUNDLE, "--program", str(program))
    return {p["name"]: p["value"] for p in info["parameters"] if not p["name"].startswith("MIDI CC ")}


def resolved(steps):
    """The steps with each "=@N" replaced by program N's own value of that parameter."""
    def resolve(step):
        name, at, program = step.partition("=@")
        return f"{name}={program_values(int(program))[name.split(' ', 1)[1]]!r}" if at else step
    return [resolve(step) for step in steps]


def expected_values(steps):
    """Every parameter as the steps leave it, following programs, edits, moves of "Preset" and restores."""
    values, saved = dict(program_values(0)), {}
    for step in resolved(steps):
        verb, _, rest = step.partition(" ")
        if verb in ("program", "preset"):
            values = dict(program_values(int(rest)))
        elif verb == "set":
            name, _, value = rest.partition("=")
            values[name] = float(value)
        elif verb == "save":
            saved[rest] = dict(values)
        elif verb == "restore":
            values = dict(saved[rest])
    return values


# (what happens, the steps); each runs from both threads, with and without blocks between the steps.
SEQUENCES = [
    ("an edit of the default program", ["set Cutoff=0.2"]),
    ("a program, then an edit at once", ["program 13", "set Cutoff=0.8"]),
    ("a program, then edits of the seed and the density", ["program 3", "set Seed=0.37", "set Density=0.91"]),
    ("an edit, then a program", ["set Cutoff=0.2", "program 3"]),
    ("two programs in a row", ["program 5", "program 13"]),
    ("a program, then a move of Preset", ["program 5", "preset 11"]),
    ("a move of Preset, then an edit at once", ["preset 11", "set Leap=0.33"]),
    ("a move of Preset, then a restore", ["program 7", "save A", "program 9", "preset 11", "restore A"]),
    ("a restore, then a move of Preset", ["program 7", "save A", "program 9", "restore A", "preset 11"]),
    ("a program, then a restore", ["program 7", "set Cutoff=0.3", "save A", "program 13", "restore A"]),
    ("a restore, then a program", ["program 7", "save A", "program 0", "restore A", "program 13"]),
    ("a restore, then an edit at once", ["program 7", "save A", "program 20", "restore A", "set Cutoff=0.9"]),
    # A value the host moves back to what the plug-in told it is a change like any other.
    ("a program, an edit and back to the program's value", ["program 5", "set Cutoff=0.1", "set Cutoff=@5"]),
    ("a program, two edits and back", ["program 5", "set Density=0.9", "set Density=@5", "set Seed=0.37"]),
    ("a program, a move of Preset and back", ["program 5", "preset 3", "preset 5"]),
    ("a move of Preset, a program and back", ["preset 3", "program 5", "preset 3"]),
    ("a restore, an edit and back to the restored value", ["program 7", "save A", "restore A", "set Cutoff=0.1", "set Cutoff=@7"]),
]
WAYS = [("message", "0"), ("message", "2"), ("host", "0"), ("host", "2")]


def run_sequence(steps, thread, blocks, *extra):
    options = [arg for step in resolved(steps) for arg in ("--step", step)]
    return host_json("sequence", BUNDLE, *options, "--from", thread, "--blocks-between", blocks, *extra)


class HostOrder(HostTestCase):
    def assertHolds(self, report, values, program):
        settled = report["settled"]
        self.assertEqual(settled["program"], program)
        for name, value in values.items():
            self.assertAlmostEqual(settled["values"][name], value, delta=TOLERANCE, msg=name)
        # Blocks that follow change nothing, and they sound as the saved state does.
        self.assertEqual(report["afterRender"], settled)
        self.assertEqual(report["largestDifference"], 0.0)
        self.assertGreater(report["peak"], 0.01)

    def test_the_change_made_last_holds_from_either_thread_with_or_without_blocks(self):
        cases = [(what, steps, thread, blocks) for what, steps in SEQUENCES for thread, blocks in WAYS]
        for _, steps, _, _ in cases:
            expected_values(steps)  # the programs' values, read once before the runs side by side

        reports = side_by_side(lambda c: run_sequence(c[1], c[2], c[3]), cases)

        for (what, steps, thread, blocks), report in zip(cases, reports):
            with self.subTest(what, thread=thread, blocks=blocks):
                values = expected_values(steps)
                self.assertHolds(report, values, round(values["Preset"] * (factory_preset_count() - 1)))

    def test_a_move_of_preset_inside_a_block_reaches_the_host_whole(self):
        # While the transport plays, the move reaches the plug-in only with the next block, on the audio thread.
        for preset in (11, 1, 24):
            with self.subTest(preset=preset):
                steps = ["blocks 2", "set Density=0.91", f"preset {preset}", "blocks 2"]
                report = run_sequence(steps, "message", "0", "--playing")
                self.assertHolds(report, program_values(preset), preset)


class ValidatorStateTest(HostTestCase):
    """A widely used validator's state test, on the host's message thread with no block anywhere: save the state,
    set every parameter ("Preset" too) to a random value, restore the state, read every parameter."""

    def test_a_restore_after_random_values_gives_every_saved_value_back(self):
        rng = random.Random(20261216)
        names = [name for name in program_values(0) if name != "Bypass"]
        rounds = []
        for _ in range(20):
            steps = [f"program {rng.randrange(factory_preset_count())}", "save A"]
            steps += [f"set {name}={rng.random()!r}" for name in rng.sample(names, len(names))]
            rounds.append(steps + ["restore A"])
            expected_values(steps[:2])  # the program's values, read once before the runs side by side

        reports = side_by_side(lambda steps: run_sequence(steps, "message", "0"), rounds)
        for round_number, (steps, report) in enumerate(zip(rounds, reports)):
            with self.subTest(round=round_number):
                saved = expected_values(steps[:2])
                at_once = report["atOnce"]
                self.assertEqual(at_once["program"], round(saved["Preset"] * (factory_preset_count() - 1)))
                for name in names:
                    self.assertAlmostEqual(at_once["values"][name], saved[name], delta=0.1, msg=name)


if __name__ == "__main__":
    unittest.main()
