"""Hundreds of quick presses with sound-card audio, interleaved with the About
sound, in the AddressSanitizer + UndefinedBehaviorSanitizer build: no report,
no leak. Runs in the sanitizer build only (LUMITAP_BIN is its program)."""

import os
import unittest

import windows
from harness import RED, Lumitap

ROUNDS = 10
PRESSES = 60  # per round
KEYS = "a s d f g h j k l q w e r t y u i o p z x c v b n m 1 2 3 4 5 6 7 8 9 0".split()
SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sanitizer", "lsan.supp")
REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "SUMMARY: ")


class SanitizedPressesTest(unittest.TestCase):
    def test_quick_presses_and_the_about_sound_leave_no_report(self):
        env = {
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "detect_leaks=1"),
            "UBSAN_OPTIONS": os.environ.get("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1"),
            "LSAN_OPTIONS": f"suppressions={os.path.abspath(SUPPRESSIONS)}:print_suppressions=0",
        }
        with Lumitap({"PCSpeaker": "False", "SoundCard": "True", "Sound": "103"}, extra_env=env) as app:
            app.wait_color(RED, timeout=20)
            for round_ in range(ROUNDS):
                keys = [KEYS[(round_ * PRESSES + i) % len(KEYS)] for i in range(PRESSES)]
                # One client sends them all, with no pause between presses and releases.
                app.xdotool("key", "--delay", "0", *keys)
                app.wait_color(RED, timeout=20)
                about = windows.open_about(app)  # plays the About sound and opens the box
                windows.close_dialog(app, about, windows.ABOUT_CAPTION)
                app.focus()
                app.answer_key(timeout=20)
            self.assertGreater(len(app.tones(min_gap_ms=5)), ROUNDS, "sounds were heard")
            app.click(3, 10, 10)
            app.wait_menu()
            app.tap("e")  # &Exit: the leak check runs before the program ends
            status = app.wait_exit(timeout=60)
            output = app.output()
            for report in REPORTS:
                self.assertNotIn(report, output)
            self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main()
