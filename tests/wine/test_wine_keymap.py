"""The key map of Lumitap.exe under Wine: each key with the scan code Windows gives it, the extended bit
(0x100) included, in the JSON key log and in the report saved from the map as JSON; and the count of keys
held at once, in the map's report and in the --log summary.

Keys are sent by X key code through XTest (harness keys()), so that a right-hand modifier comes alone
(see test_wine_lock.py). Xvfb cannot read the map's text: what is checked is what the program writes."""

import json
import os
import unittest

from wineharness import RED, VK_X, KeyProbe, WineLumitap, WineTestCase, log_events, wait_until, x_releases
from keymap_board import MAP_CAPTION  # noqa: E402 (found through wineharness's path)

QUIET = {"PCSpeaker": "False", "SoundCard": "False", "TabDuration": "1"}
SAVE_CAPTION = "Save Key Map Report"
HOLD_MS = 200
# (X key, Windows virtual-key code, scan code with the extended bit, the map's name of the key)
KEYS = [("Control_L", 17, 0x1D, "Left Ctrl"),
        ("Control_R", 17, 0x11D, "Right Ctrl"),
        ("Up", 38, 0x148, "Up"),
        ("Left", 37, 0x14B, "Left"),
        ("Delete", 46, 0x153, "Delete"),
        ("KP_Enter", 13, 0x11C, "Keypad Enter"),
        ("Return", 13, 0x1C, "Enter")]
# Held together, then let go: four keys any keyboard reports at once.
TOGETHER = ["a", "s", "d", "f"]
# Fast taps: each key held TAP_MS and the next pressed TAP_MS after its release, about 70 taps a second, a
# fast typist's bursts and a bouncing key's. Measured under Wine 8 on a busy 2-core machine: another program's
# low-level hook saw every one of 400 taps (800 keys) at 70, 167 and 500 taps a second (gaps of 7, 3 and 1 ms),
# with the tone on as well as off, and the log had all of them each time.
TAP_MS = 7
TAPS = 400




class WineKeyMapTest(WineTestCase):
    def start_logged(self):
        """Lumitap with the key map and the JSON key log, ready for keys: x is in the log. Wine may drop the
        first key press after the window takes the keyboard (only its release arrives): x is then tapped once
        more, and the test says so."""
        app = WineLumitap(self.session, QUIET, args=["--map", "--log=json"]).__enter__()
        self.addCleanup(app.__exit__, None, None, None)
        app.wait_color(RED, timeout=20)
        app.wait_window(MAP_CAPTION, timeout=20)
        app.focus()
        for attempt in (1, 2):
            app.keys("x+", "x-")
            wait_until(lambda: x_releases(app) == attempt, 20, "x in the log")
            if ("press", VK_X) in [(e["event"], e["vk"]) for e in log_events(app)]:
                break
            print("Wine gave x's release without its press, the first key after a change of focus: x again",
                  flush=True)
        return app

    def send(self, app, *steps):
        """Sends the steps and then x; returns the log's events of the steps, once x's release is in."""
        before, xs = len(log_events(app)), x_releases(app)
        app.keys(*steps, "x+", "x-")
        wait_until(lambda: x_releases(app) == xs + 1, 10, "x after the keys in the log")
        return [e for e in log_events(app)[before:] if e["vk"] != VK_X]

    def save_json_report(self, app, name):
        """The map's report, saved as JSON through the map's menu and Windows' save dialog (Wine's) into a new
        file of the session's folder, which the tests share."""
        report = os.path.join(self.session.dir, name)
        self.assertFalse(os.path.exists(report))
        found = app.find_window(MAP_CAPTION)
        x, y, w, h = app.geometry(found)
        app.focus(found)
        # The legend at the bottom of the map: a right-click there opens the map's menu.
        app.xdotool("mousemove", "--sync", x + w // 2, y + h - 60)
        app.xdotool("click", 3)
        wait_until(lambda: len(app.visible_windows()) > 2, 10, "the key map's menu", interval=0.05)
        app.tap("s")  # "&Save Report..."
        dialog = wait_until(lambda: app.find_window(SAVE_CAPTION), 20, "the save dialog", interval=0.05)
        app.focus(dialog)
        # The file name's field has the keyboard. End first: Wine may drop the first key press after a change
        # of focus, and a lost End changes nothing.
        app.tap("End")
        app.xdotool("key", "ctrl+a")
        app.xdotool("type", self.session.windows_path(report))
        app.tap("Return")
        wait_until(lambda: os.path.exists(report), 20, "the report")
        with open(report) as f:
            return json.load(f)

    def end(self, app):
        """Closes the main window; the program's whole output."""
        app.focus()
        app.close_window()
        self.assertEqual(app.wait_exit(20), 0)
        return app.output()

    def test_each_key_has_its_scan_code_with_the_extended_bit_in_the_log_and_the_report(self):
        app = self.start_logged()
        for key, vk, scan, _ in KEYS:
            with self.subTest(key=key):
                events = self.send(app, f"{key}+", 50, f"{key}-", 50)
                self.assertEqual([(e["event"], e["vk"], e["keycode"]) for e in events],
                                 [("press", vk, scan), ("release", vk, scan)], events)
        report = self.save_json_report(app, "scan-codes.json")
        codes = {k["name"]: k.get("scan_code") for k in report["keys"] if k["presses"] > 0}
        self.assertNotIn("key_code", [f for k in report["keys"] for f in k], "Windows' codes are scan codes")
        for _, _, scan, name in KEYS:
            with self.subTest(name=name):
                self.assertEqual(codes.get(name), scan, codes)
        self.end(app)

    def test_the_keys_held_at_once_are_counted(self):
        app = self.start_logged()
        steps = [f"{key}+" for key in TOGETHER] + [HOLD_MS] + [f"{key}-" for key in TOGETHER]
        events = self.send(app, *steps)
        self.assertEqual([e["event"] for e in events], ["press"] * len(TOGETHER) + ["release"] * len(TOGETHER), events)
        # One more key alone: the most is what was held together, not the number of keys pressed.
        self.send(app, "g+", "g-")
        report = self.save_json_report(app, "held-at-once.json")
        self.assertEqual(report["most_held_at_once"], len(TOGETHER))
        self.assertEqual(report["held_now"], 0)
        output = self.end(app)
        self.assertIn(f"\nMost keys held at once: {len(TOGETHER)}.\n", output)

    def test_fast_taps_are_all_logged_as_wine_delivers_them(self):
        probe = KeyProbe(self.session)
        self.addCleanup(probe.close)
        app = self.start_logged()
        probe.clear()
        before = len(log_events(app))
        keys = ["a", "s", "d", "f", "j", "k", "l"]
        steps = []
        for i in range(TAPS):
            steps += [f"{keys[i % len(keys)]}+", TAP_MS, f"{keys[i % len(keys)]}-", TAP_MS]
        events = self.send(app, *steps)
        probe.wait_for(f"up {VK_X}", timeout=20)
        # What Wine delivered, as another program's hook saw it, and what the program logged, in order.
        delivered = [tuple(line.split()[:2]) for line in probe.lines if line.split()[1] != str(VK_X)]
        logged = [("down" if e["event"] == "press" else "up", str(e["vk"])) for e in events]
        print(f"{TAPS} taps at {1000 // (2 * TAP_MS)} a second: {len(delivered)} keys delivered by Wine, "
              f"{len(logged)} logged", flush=True)
        self.assertEqual(logged, delivered)
        # Wine's own losses, were there any, are not the program's: compared is what it delivered.
        self.assertTrue(delivered, "no key reached the hook: the comparison proves nothing")
        self.assertFalse([e for e in log_events(app)[before:] if e["repeat"]])
        self.end(app)


if __name__ == "__main__":
    unittest.main()
