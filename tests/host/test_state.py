import os
import re
import struct
import unittest

from hostlib import BUNDLE, HostTestCase, host_json, plugin_xml

NOTES = ["--note", "48:100:0:7", "--note", "60:110:1:8", "--length", "9", "--block", "480"]


def make_blob(xml):
    text = xml.encode("utf-8") + b"\0"
    return b"VC2!" + struct.pack("<I", len(text)) + text


class StateThroughTheHost(HostTestCase):
    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def test_saved_state_restores_the_same_sound_in_a_fresh_instance(self):
        changed = ["--program", "10", "--param", "Density=0.7", "--param", "Leap=0.2", "--param", "Seed=0.000123"]
        original = self.wav_bytes(*changed, *NOTES, "--state-out", self.path("state.bin"), name="original.wav")
        restored = self.wav_bytes("--state-in", self.path("state.bin"), *NOTES, name="restored.wav")
        fresh = self.wav_bytes(*NOTES, name="fresh.wav")
        self.assertEqual(restored, original)
        self.assertNotEqual(fresh, original)

        xml = plugin_xml(self.read("state.bin"))
        self.assertIn('productId="Mivo1"', xml)
        self.assertIn('presetId="factory.glass-teeth"', xml)

    def test_pad_maps_scale_and_direction_travel_with_the_state(self):
        self.wav_bytes("--program", "2", *NOTES, "--state-out", self.path("base.bin"), name="base.wav")
        xml = plugin_xml(self.read("base.bin"))
        xml = re.sub(r'gridBits="[0-9a-f]+"', 'gridBits="1ffffffffffff"', xml)
        xml = re.sub(r'scale="\d+"', 'scale="7"', xml)
        edited = self.write("edited.bin", make_blob(xml))

        first = self.wav_bytes("--state-in", edited, *NOTES, "--state-out", self.path("again.bin"), name="first.wav")
        again = plugin_xml(self.read("again.bin"))
        self.assertIn('gridBits="1ffffffffffff"', again)
        self.assertIn('scale="7"', again)

        second = self.wav_bytes("--state-in", self.path("again.bin"), *NOTES, name="second.wav")
        self.assertEqual(first, second)
        self.assertNotEqual(first, self.wav_bytes("--state-in", self.path("base.bin"), *NOTES, name="base2.wav"))

    def test_damaged_states_are_ignored_and_the_instance_keeps_playing(self):
        self.wav_bytes(*NOTES, "--state-out", self.path("good.bin"), name="good.wav")
        good = self.read("good.bin")
        fresh = self.wav_bytes(*NOTES, name="fresh.wav")
        damaged = {
            "truncated": good[: len(good) // 2],
            "random": os.urandom(700),
            "empty-xml": make_blob(""),
            "other-product": make_blob(plugin_xml(good).replace('productId="Mivo1"', 'productId="Other"')),
        }
        for name, data in damaged.items():
            with self.subTest(name):
                path = self.write(name + ".bin", data)
                samples, _, report = self.render("--state-in", path, *NOTES, name=name + ".wav")
                self.assertGreater(report["peak"], 0.01)
                with open(self.path(name + ".wav"), "rb") as f:
                    self.assertEqual(f.read(), fresh)


if __name__ == "__main__":
    unittest.main()
