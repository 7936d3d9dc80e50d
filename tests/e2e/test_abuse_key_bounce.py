#!/usr/bin/env python3
"""A key that bounces within one millisecond (a keyboard polled faster than
1000 Hz): its release and re-press carry one time stamp, as the X server's
own auto-repeat does. Each is a release and a press, chatter, never a repeat;
a held key still repeats (test_key_log)."""

import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import RED, LoggingLumitap  # noqa: E402

BOUNCES = 12


class KeyBounceTest(unittest.TestCase):
    def test_a_bounce_in_one_millisecond_is_chatter_not_an_auto_repeat(self):
        with LoggingLumitap(["--log=json", "--chatter-ms", "60"]) as app:
            app.wait_color(RED)
            steps = ["a+", 30]
            for _ in range(BOUNCES):
                steps += ["a~", 30]
            app.keys(*steps, "a-")
            records = app.wait_records(2 * (BOUNCES + 1))
            self.assertEqual([(r["event"], r["repeat"]) for r in records],
                             [("press", False), ("release", False)] * (BOUNCES + 1), records)
            presses = records[0::2]
            self.assertFalse(presses[0]["chatter"])
            for press in presses[1:]:
                self.assertTrue(press["chatter"], press)
                # One time stamp, or two a millisecond apart where the server's clock ticked between them.
                self.assertLessEqual(press["gap_ms"], 1, press)
            for press, release in zip(records[0::2], records[1::2]):
                # Each hold is one 30 ms step (a busy machine can only stretch it), measured from its own press.
                self.assertGreaterEqual(release["held_ms"], 25, release)
                self.assertEqual(release["held_ms"], release["time_ms"] - press["time_ms"], (press, release))
            app.wait_color(RED)
            self.assertEqual(app.end(signal.SIGTERM), 0)
            self.assertIn(f"{BOUNCES + 1} key presses (0 auto-repeats) of 1 key.", app.errors())


if __name__ == "__main__":
    unittest.main()
