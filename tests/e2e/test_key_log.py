#!/usr/bin/env python3
"""lumitap --log: every key event the window gets, on standard output, with
chatter told apart from double taps and auto-repeat, and a summary on
standard error at the end; the window answers keys as it does without it."""

import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import GREEN, RED, Lines, LoggingLumitap, tool, wait_until  # noqa: E402


def presses(records):
    return [r for r in records if r["event"] == "press" and not r["repeat"]]


class KeyLogTest(unittest.TestCase):
    def test_a_quick_re_press_is_chatter_and_a_double_tap_is_not(self):
        # The threshold leaves room for a busy machine's delays on the 5 ms gap.
        with LoggingLumitap(["--log=json", "--chatter-ms", "60"]) as app:
            app.wait_color(RED)
            app.keys("a+", 40, "a-", 5, "a+", 40, "a-", 150, "a+", 40, "a-")
            records = app.wait_records(6)
            self.assertEqual([(r["event"], r["key"]) for r in records], [("press", "a"), ("release", "a")] * 3)
            first, chatter, double_tap = presses(records)
            self.assertFalse(first["chatter"])
            self.assertIsNone(first["gap_ms"])
            self.assertTrue(chatter["chatter"], records)
            self.assertLess(chatter["gap_ms"], 60)
            self.assertFalse(double_tap["chatter"], records)
            self.assertGreaterEqual(double_tap["gap_ms"], 140)
            for r in records:
                self.assertEqual((r["keycode"], r["vk"], r["modifiers"], r["repeat"]), (38, 65, 0, False), r)
            for r in records[1::2]:
                self.assertGreaterEqual(r["held_ms"], 35, r)
            self.assertEqual(app.end(signal.SIGTERM), 0)
            summary = app.errors()
            self.assertIn("3 key presses (0 auto-repeats) of 1 key.", summary)
            self.assertIn("a (keycode 38): 1 bounce, ", summary)

    def test_a_held_key_is_one_press_repeats_and_one_release_never_chatter(self):
        with LoggingLumitap(["--log=json"]) as app:
            app.wait_color(RED)
            app.press("b")
            app.wait_color(GREEN)
            wait_until(lambda: sum(r["repeat"] for r in app.records()) >= 3, 10, "three auto-repeats")
            self.assertEqual(app.pixel_at_center(), GREEN)
            app.release("b")
            app.wait_color(RED)
            records = wait_until(lambda: [r for r in app.records() if r["event"] == "release"] and app.records(),
                                 10, "the release")
            self.assertEqual(records[0]["event"], "press")
            self.assertFalse(records[0]["repeat"])
            self.assertTrue(all(r["event"] == "press" and r["repeat"] for r in records[1:-1]), records)
            self.assertEqual(records[-1]["event"], "release")
            self.assertFalse(any(r["chatter"] for r in records))
            repeats = records[1:-1]
            self.assertGreaterEqual(records[-1]["held_ms"], repeats[-1]["time_ms"] - records[0]["time_ms"])

    def test_overlapping_keys_and_pause_are_all_logged_while_the_window_behaves_as_without_the_log(self):
        with LoggingLumitap(["--log"], settings={"TabDuration": "2"}) as app:
            app.wait_color(RED)
            # The second key is not shown while the first is held.
            app.keys("a+", 30, "b+", 30, "a-", 30, "b-")
            app.out.wait_count(4)
            app.wait_color(RED)
            # An early release of Pause leaves it lit for the error-key time.
            app.keys("Pause+", 20, "Pause-")
            app.wait_color(GREEN, everywhere=False)
            app.out.wait_count(6)
            self.assertEqual(app.pixel_at_center(), GREEN)
            app.wait_color(RED, everywhere=False, timeout=5)
            lines = [line.split() for line in app.lines]
            self.assertEqual([(words[2], words[3]) for words in lines],
                             [("press", "a"), ("press", "b"), ("release", "a"), ("release", "b"),
                              ("press", "Pause"), ("release", "Pause")], app.lines)
            pause_press, pause_release = lines[4], lines[5]
            self.assertEqual(pause_press[pause_press.index("vk") + 1], "19", app.lines[4])
            held = int(pause_release[pause_release.index("held") + 1])
            self.assertTrue(15 <= held < 200, app.lines[5])


class KeyLogEndTest(unittest.TestCase):
    def test_the_summary_comes_at_every_kind_of_end(self):
        for how in (signal.SIGTERM, signal.SIGINT, "window close"):
            with self.subTest(how=str(how)):
                with LoggingLumitap(["--log"]) as app:
                    app.wait_color(RED)
                    app.keys("c+", 50, "c-", 3, "c+", 80, "c-")
                    app.out.wait_count(4)
                    self.assertEqual(app.end(how), 0)
                    summary = app.errors()
                    self.assertIn("2 key presses", summary)
                    self.assertIn("c (keycode 54): 1 bounce, ", summary)
                    self.assertIn("Longest hold: ", summary)

    def test_a_closed_output_stops_the_log_but_not_the_window(self):
        with LoggingLumitap(["--log"], read_output=False) as app:
            app.wait_color(RED)
            app.tap("a")
            # As `lumitap --log | head -1` does.
            self.assertIn("press", Lines(app.proc.stdout, "lumitap's standard output", limit=1).next())
            app.proc.stdout.close()
            for _ in range(3):
                app.answer_key("d")
            self.assertIsNone(app.proc.poll())
            self.assertEqual(app.end(signal.SIGTERM), 0)
            self.assertIn("Standard output was closed", app.errors())

    def test_a_stalled_output_never_holds_up_the_window_or_its_end(self):
        # Without tones, which would hold the window on every shown key of the storm.
        with LoggingLumitap(["--log"], settings={"PCSpeaker": "False"}, read_output=False) as app:
            app.wait_color(RED)
            # Far more lines than a pipe holds, and nobody reads them.
            storm = subprocess.run([tool("xkeystorm"), "30000", "7"], env=app.env, capture_output=True,
                                   text=True, timeout=120)
            self.assertEqual(storm.returncode, 0, storm.stderr)
            app.answer_key("a", timeout=20)
            app.answer_key("a")
            started = time.monotonic()
            self.assertEqual(app.end(signal.SIGTERM), 0)
            self.assertLess(time.monotonic() - started, 8)
            self.assertIn("Standard output did not take", app.errors())


if __name__ == "__main__":
    unittest.main()
