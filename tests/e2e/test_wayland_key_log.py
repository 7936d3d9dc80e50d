"""lumitap --log=json as a native Wayland client: the compositor's own keys and time stamps in the log,
chatter told from a double tap, and the window answering as without the log."""

import json
import unittest

from harness import RED, wait_until
from sway import Sway, WaylandLumitap


class WaylandKeyLogTest(unittest.TestCase):
    def test_a_quick_re_press_is_chatter_and_a_double_tap_is_not(self):
        with Sway() as sway, WaylandLumitap(sway, {"PCSpeaker": "False"}, args=["--log=json"]) as app:
            app.wait_color(RED)

            def events():
                return [json.loads(line) for line in app.output().splitlines() if line.startswith("{")]

            # Released, pressed again 5 ms later; then released and tapped again after 150 ms.
            sway.keys("-P", "a", "-s", "60", "-p", "a", "-s", "5", "-P", "a", "-s", "60", "-p", "a",
                      "-s", "150", "-P", "a", "-s", "60", "-p", "a")
            log = wait_until(lambda: (lambda e: e if len(e) >= 6 else None)(events()), 10, "six key events")
            self.assertEqual([e["event"] for e in log], ["press", "release"] * 3)
            self.assertTrue(all(e["key"] == "a" and e["vk"] == 65 for e in log), log)
            # The key's code in the keymap of the keyboard that sent it (wtype makes its own).
            self.assertEqual(len({e["keycode"] for e in log}), 1, log)
            self.assertGreater(log[0]["keycode"], 0)
            first, chatter, double = log[0], log[2], log[4]
            self.assertFalse(first["chatter"])
            self.assertTrue(chatter["chatter"], chatter)
            self.assertLess(chatter["gap_ms"], 30)
            self.assertFalse(double["chatter"], double)
            self.assertGreaterEqual(double["gap_ms"], 100)
            app.wait_color(RED)


if __name__ == "__main__":
    unittest.main()
