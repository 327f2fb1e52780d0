import unittest

import numpy as np

from hostlib import CEILING, EVERY_STEP, QUARTERS, HostTestCase, onsets, side_by_side

# 120 bpm at 48 kHz: a quarter note is 24000 samples.
QUARTER = 24000
KEY = ["--note", "60:127:0:16"]


class NoteTiming(HostTestCase):
    def assertOnsetsNear(self, found, expected, tolerance=8):
        self.assertEqual(len(found), len(expected), f"onsets {found}, expected {expected}")
        for f, e in zip(found, expected):
            self.assertLessEqual(abs(f - e), tolerance, f"onsets {found}, expected {expected}")

    def test_held_key_plays_on_the_steps_of_the_host_position(self):
        samples, _, _ = self.render(*EVERY_STEP, *QUARTERS, *KEY, "--length", "4")
        self.assertOnsetsNear(onsets(samples), [0, QUARTER, 2 * QUARTER, 3 * QUARTER])

    def test_position_between_steps_plays_the_next_step_at_once_then_follows_the_song(self):
        # From beat 0.25 the key sounds the beat-1 note at once; the beat-2 note comes when the song reaches it.
        samples, _, _ = self.render(*EVERY_STEP, *QUARTERS, *KEY, "--ppq", "0.25", "--length", "3")
        self.assertOnsetsNear(onsets(samples), [0, int(1.75 * QUARTER), int(2.75 * QUARTER)])

    def test_transport_that_jumps_back_repeats_the_same_notes(self):
        samples, _, _ = self.render(*EVERY_STEP, "--param", "Division=0.6666667", *KEY, "--loop", "0:2",
                                    "--block", "500", "--length", "4")
        found = onsets(samples, quiet=2000)
        first = [o for o in found if o < 2 * QUARTER]
        second = [o - 2 * QUARTER for o in found if o >= 2 * QUARTER]
        self.assertEqual(len(first), 4)
        self.assertOnsetsNear(second, first)

    def test_stopped_or_absent_transport_runs_free(self):
        for transport in ("stopped", "none"):
            with self.subTest(transport=transport):
                samples, _, _ = self.render(*EVERY_STEP, *QUARTERS, *KEY, "--transport", transport, "--ppq", "2.5",
                                            "--length", "3")
                self.assertOnsetsNear(onsets(samples), [0, QUARTER, 2 * QUARTER])

    def test_transport_starting_with_a_key_held_retriggers_at_its_first_sample(self):
        samples, _, _ = self.render(*EVERY_STEP, *QUARTERS, *KEY, "--transport", "playing",
                                    "--start-playing", "38400smp", "--length", "3")
        self.assertOnsetsNear(onsets(samples), [0, QUARTER, 38400, 38400 + QUARTER])

    def first_onset(self, *args, name):
        samples, _, _ = self.render(*EVERY_STEP, *QUARTERS, *args, name=name)
        return onsets(samples)[0], samples

    def test_key_pressed_inside_a_block_sounds_at_its_own_sample(self):
        # A key at the start of a block shows how long a note takes to cross the onset threshold.
        reference, _ = self.first_onset("--note", "60:127:0:4", "--length", "1", name="reference.wav")
        for block, on in (("512", 1000), ("4096", 3001), ("1", 77), ("7,300,1", 2222)):
            with self.subTest(block=block):
                found, _ = self.first_onset("--note", f"60:127:{on}smp:4", "--block", block, "--length", "1",
                                            name=f"block{block}.wav")
                self.assertEqual(found - on, reference)

    def test_note_pressed_and_released_within_one_block_sounds(self):
        reference, _ = self.first_onset("--note", "60:127:0:4", "--length", "1", name="reference.wav")
        found, samples = self.first_onset("--note", "60:127:100smp:300smp", "--block", "4096", "--length", "1",
                                          name="short.wav")
        self.assertEqual(found - 100, reference)
        self.assertEqual(len(onsets(samples)), 1)
        self.assertGreater(float(np.abs(samples[100:400]).max()), 0.05)

    def test_second_key_of_a_block_catches_up_at_its_own_offset(self):
        common = [*EVERY_STEP, *QUARTERS, "--block", "4096", "--length", "0.5"]
        one, _, _ = self.render(*common, "--note", "60:127:10smp:1", name="one.wav")
        two, _, _ = self.render(*common, "--note", "60:127:10smp:1", "--note", "67:127:300smp:1", name="two.wav")
        differs = np.flatnonzero(np.abs(one - two).max(axis=1) > 1e-6)
        self.assertGreater(differs.size, 0)
        self.assertLess(abs(int(differs[0]) - 300), 4)


class HeldKeys(HostTestCase):
    def loudness(self, samples, start, end):
        return float(np.sqrt(np.mean(samples[start:end] ** 2)))

    def test_stopped_transport_drops_keys_held_five_seconds_without_a_new_note(self):
        samples, rate, _ = self.render(*EVERY_STEP, *QUARTERS, "--note", "60:127:0:40", "--stop-playing", "1s",
                                       "--length", "8s")
        self.assertGreater(self.loudness(samples, 4 * rate, int(5.9 * rate)), 1e-3)
        self.assertLess(float(np.abs(samples[int(6.5 * rate):]).max()), 1e-3)
        self.assertEqual(onsets(samples[int(6.2 * rate):]), [])

    def test_sustain_pedal_keeps_a_released_key_sounding_until_it_lifts(self):
        common = [*EVERY_STEP, *QUARTERS, "--note", "60:127:0:1", "--length", "8"]
        plain, _, _ = self.render(*common, name="plain.wav")
        pedal, _, _ = self.render(*common, "--cc", "64:127:0.5", "--cc", "64:0:5.5", name="pedal.wav")
        self.assertEqual(len(onsets(plain)), 1)
        self.assertEqual(len(onsets(pedal)), 6)
        self.assertEqual(onsets(pedal[6 * QUARTER:]), [])


class RenderRules(HostTestCase):
    def test_same_input_gives_the_same_bytes(self):
        args = ["--program", "6", "--note", "48:100:0:6", "--note", "55:90:1:7", "--note", "63:110:2:8",
                "--length", "9", "--block", "256"]
        self.assertEqual(self.wav_bytes(*args, name="a.wav"), self.wav_bytes(*args, name="b.wav"))

    def test_rates_and_block_sizes(self):
        chord = ["--program", "3", "--note", "48:100:0:4", "--note", "60:100:0:4", "--note", "67:100:0:4",
                 "--length", "3"]
        cases = [(rate, blocks) for rate in ("44100", "48000", "96000")
                 for blocks in ("1", "64", "512", "4096", "7,300,1,4096,64") if (rate, blocks) != ("96000", "1")]
        renders = side_by_side(lambda case: self.render(*chord, "--rate", case[0], "--block", case[1],
                                                        name=f"{case[0]}-{case[1]}.wav"), cases)
        for (rate, blocks), (samples, got_rate, _) in zip(cases, renders):
            with self.subTest(rate=rate, blocks=blocks):
                self.assertEqual(got_rate, int(rate))
                self.assertTrue(np.all(np.isfinite(samples)))
                self.assertGreater(float(np.abs(samples).max()), 0.01)
                self.assertLessEqual(float(np.abs(samples).max()), CEILING + 1e-6)

    def test_loud_chords_never_pass_the_ceiling(self):
        notes = []
        for i, key in enumerate((24, 36, 48, 55, 60, 67, 72, 79, 84, 96)):
            notes += ["--note", f"{key}:127:0:8"]
        for program in ("3", "10", "18"):
            with self.subTest(program=program):
                samples, _, _ = self.render("--program", program, "--param", "Volume=1", *notes, "--length", "8",
                                            "--channels", "2")
                peak = float(np.abs(samples).max())
                self.assertTrue(np.all(np.isfinite(samples)))
                self.assertGreater(peak, 0.1)
                self.assertLessEqual(peak, CEILING + 1e-6)

    def test_mono_output(self):
        samples, _, report = self.render(*EVERY_STEP, *QUARTERS, *KEY, "--channels", "1", "--length", "2")
        self.assertEqual(samples.shape[1], 1)
        self.assertEqual(len(onsets(samples)), 2)


if __name__ == "__main__":
    unittest.main()
