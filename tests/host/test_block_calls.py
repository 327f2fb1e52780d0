"""What the host's audio thread calls inside a block, as the call counter preloaded into mivo-host counts it."""

import os
import unittest

from hostlib import BUNDLE, host_json
from xdisplay import WindowTestCase

# The call counter (tests/host/interposer/CallCounter.c). Sanitizer builds have none: their runtime must come first.
CALL_COUNTER = os.environ.get("MIVO_CALL_COUNTER", "")


def excess_over_automation(rounds):
    """(preset round, window, call, count, bound) wherever a block that moved "Preset", or the blocks after it,
    made more of a call than the most any automation round made in the same window. While its transport rolls the
    host hears of the new program and sends it back in a later block: the blocks after may carry as much more as
    a block of automation carries over a plain one."""
    def most(kind, window, call):
        return max(r[window][call] for r in rounds[kind])

    calls = rounds["automation"][0]["block"]
    bounds = {
        "block": {call: most("automation", "block", call) for call in calls},
        "after": {call: most("automation", "after", call)
                  + max(0, most("automation", "block", call) - min(r["block"][call] for r in rounds["plain"]))
                  for call in calls},
    }
    excess = []
    for window, bound in bounds.items():
        for r in rounds["preset"]:
            excess += [(r, window, call, n, bound[call]) for call, n in r[window].items() if n > bound[call]]
    return excess


def describe(name, thread, automated, excess):
    lines = [f'On the {name} thread ({thread["policy"]} {thread["priority"]}, {thread["processMode"]} mode), moves of '
             f'"Preset" made more calls than automating {automated}:']
    for r, window, call, count, bound in excess:
        where = "in its block" if window == "block" else "in the blocks after it"
        lines.append(f'  preset {r["preset"]} (value {r["value"]:.4f}) {where}: {call} {count} > {bound}')
    lines.append("Counts of each round, in the block that carries the change | in the blocks after it:")
    for kind, rounds in thread["rounds"].items():
        for call in rounds[0]["block"]:
            block, after = ([r[window][call] for r in rounds] for window in ("block", "after"))
            if any(block) or any(after):
                lines.append(f"  {kind:<10} {call:<22} {' '.join(map(str, block))} | {' '.join(map(str, after))}")
    return "\n".join(lines)


@unittest.skipUnless(CALL_COUNTER, "this build has no call counter (MIVO_CALL_COUNTER)")
class BlockCalls(WindowTestCase):
    def block_calls(self, *args):
        return host_json("block-calls", BUNDLE, *args, env=dict(os.environ, LD_PRELOAD=CALL_COUNTER))

    def test_a_preset_move_makes_no_more_calls_than_automating_one_parameter_with_the_editor_open(self):
        report = self.block_calls("--editor")
        self.assertEqual(set(report["threads"]), {"realtime", "normal"})
        for name, thread in report["threads"].items():
            with self.subTest(thread=name):
                if name == "realtime" and not thread["realtime"]:
                    self.skipTest(f"this system grants no real-time priority (the thread ran {thread['policy']})")
                rounds = thread["rounds"]
                # Nothing passes for want of work: every move chose its preset, and the key sounded.
                self.assertEqual([r["program"] for r in rounds["preset"]], [r["preset"] for r in rounds["preset"]])
                self.assertGreater(thread["peak"], 0.01)
                # JUCE's wrapper locks its callback lock in every block: the counter sees the plug-in's calls.
                self.assertTrue(all(sum(r["block"].values()) > 0 for r in rounds["plain"]), rounds["plain"])

                excess = excess_over_automation(rounds)
                if excess:
                    self.fail(describe(name, thread, report["automated"], excess))


if __name__ == "__main__":
    unittest.main()
