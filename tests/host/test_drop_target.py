import json
import os
import subprocess
import unittest

from hostlib import HOST, wait_until
from xdisplay import WindowTestCase

MIDI = b"MThd\x00\x00\x00\x06\x00\x01\x00\x01\x03\xc0MTrk\x00\x00\x00\x04\x00\xff\x2f\x00"


def centre(area):
    return area["x"] + area["width"] // 2, area["y"] + area["height"] // 2


class DropTarget(WindowTestCase):
    def start(self, *args):
        """Starts a window command in the background; returns it with the place it announced once showing."""
        process = subprocess.Popen([HOST, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(process.wait)
        self.addCleanup(process.kill)
        ready = json.loads(process.stdout.readline())
        self.assertTrue(ready["ready"])
        return process, ready

    def finish(self, process):
        out, err = process.communicate(timeout=60)
        return process.returncode, json.loads(out), err

    def drag(self, start, end, taking=None, steps=20):
        """A mouse drag as a hand makes it, through the X server like any user input; let go once the file taking
        is there, when one is named (the target writes it once it would take the drop)."""
        words = ["mousemove", str(start[0]), str(start[1]), "mousedown", "1", "sleep", "0.1"]
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            words += ["mousemove", str(x), str(y), "sleep", "0.05"]
        subprocess.run(["xdotool", *words], check=True, timeout=30)
        if taking:
            self.assertTrue(wait_until(lambda: os.path.exists(taking), 15),
                            "the target never said it would take the drop")
        subprocess.run(["xdotool", "mouseup", "1"], check=True, timeout=30)

    def test_a_file_dragged_out_of_another_program_arrives_with_its_copy(self):
        midi = self.path("Mivo1-phrase.mid")
        with open(midi, "wb") as f:
            f.write(MIDI)
        copies = self.path("copies")

        taking = self.path("taking")
        target, target_area = self.start("drop-target", "--at", "700,100", "--timeout", "30", "--copy-to", copies,
                                         "--taking-file", taking)
        source, source_area = self.start("drag-source", midi, "--at", "100,100", "--timeout", "30")
        self.drag(centre(source_area), centre(target_area), taking)

        code, dropped, err = self.finish(target)
        self.assertEqual(code, 0, err)
        self.assertEqual(dropped["files"], [midi])
        self.assertFalse(dropped["timedOut"])
        with open(os.path.join(copies, "Mivo1-phrase.mid"), "rb") as f:
            self.assertEqual(f.read(), MIDI)

        code, dragged, err = self.finish(source)
        self.assertEqual((code, dragged), (0, {"started": True, "finished": True}), err)

    def test_without_a_drop_it_gives_up_after_its_time_out(self):
        target, _ = self.start("drop-target", "--timeout", "0.5")
        code, result, _ = self.finish(target)
        self.assertEqual(code, 1)
        self.assertEqual(result, {"files": [], "timedOut": True})

    def test_a_drag_released_outside_any_target_drops_nothing(self):
        midi = self.path("phrase.mid")
        with open(midi, "wb") as f:
            f.write(MIDI)
        target, target_area = self.start("drop-target", "--at", "700,100", "--timeout", "3")
        source, source_area = self.start("drag-source", midi, "--at", "100,100", "--timeout", "3")
        self.drag(centre(source_area), (centre(target_area)[0], 600))

        code, result, _ = self.finish(target)
        self.assertEqual((code, result["files"]), (1, []))
        self.finish(source)


if __name__ == "__main__":
    unittest.main()
