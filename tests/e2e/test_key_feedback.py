"""The real program answers real key presses: colours on screen and tones in the capture."""

import subprocess
import time
import unittest

from harness import GREEN, RED, KeySpy, Lumitap, wait_until

BLUE = (0, 0, 255)


def default_tone(test, segment, hertz):
    test.assertAlmostEqual(hertz, 1308, delta=20)
    test.assertAlmostEqual(segment.length_ms, 39, delta=4)


class KeyFeedbackTest(unittest.TestCase):
    def test_press_shows_green_and_release_red_with_one_tone_per_press(self):
        with Lumitap({}) as app:
            app.wait_color(RED)
            for i in range(3):
                app.press("a")
                app.wait_color(GREEN)
                app.release("a")
                app.wait_color(RED)
                app.wait_tones(i + 1)
            tones = app.wait_tones(3)
            self.assertEqual(len(tones), 3, tones)
            for segment, hertz in tones:
                default_tone(self, segment, hertz)

    def test_held_key_sounds_one_tone_and_stays_lit(self):
        with Lumitap({}) as app:
            app.wait_color(RED)
            app.press("b")
            app.wait_color(GREEN)
            # Long enough for the keyboard's auto-repeat to send many repeats.
            deadline = time.monotonic() + 1.5
            while time.monotonic() < deadline:
                self.assertEqual(app.pixel_at_center(), GREEN)
                time.sleep(0.02)
            app.release("b")
            app.wait_color(RED)
            app.tap("c")
            tones = app.wait_tones(2)
            self.assertEqual(len(tones), 2, "one tone for the held key, one for the next")

    def pause_display_seconds(self, tab_duration):
        with Lumitap({"TabDuration": str(tab_duration)}) as app:
            app.wait_color(RED)
            app.press("Pause")
            app.wait_color(GREEN, everywhere=False)
            shown = time.monotonic()
            app.release("Pause")  # comes early and is ignored, not even for a moment
            while time.monotonic() - shown < 0.3:
                self.assertEqual(app.pixel_at_center(), GREEN)
                time.sleep(0.005)
            app.wait_color(RED, timeout=tab_duration * 0.5 + 3, everywhere=False)
            return time.monotonic() - shown

    def test_pause_stays_lit_for_the_error_key_time_although_released_early(self):
        for tab_duration, seconds in ((1, 0.5), (4, 2.0)):
            with self.subTest(TabDuration=tab_duration):
                lit = self.pause_display_seconds(tab_duration)
                # Wide enough for a busy machine, narrow enough to tell 500 ms from 2000 ms
                # and from a display that ends at the release.
                self.assertGreater(lit, seconds - 0.1)
                self.assertLess(lit, seconds + 0.8)

    def test_highlight_colour_written_between_presses_counts_at_the_next(self):
        with Lumitap({}) as app:
            app.wait_color(RED)
            app.tap("a")
            app.wait_color(RED)
            settings = app.read_settings()
            settings["HighColor"] = "16711680"
            app.write_settings(settings)
            app.press("a")
            app.wait_color(BLUE)
            app.release("a")
            app.wait_color(RED)

    def test_highlight_is_on_screen_before_a_long_tone_starts(self):
        with Lumitap({"Duration": "100"}) as app:
            app.wait_color(RED)
            app.press("a")
            waited = app.wait_color(GREEN, timeout=5)
            # The tone holds the program for about a second; the colour must not wait for it.
            self.assertLess(waited, 0.8)
            app.release("a")
            app.wait_color(RED)
            (segment, hertz), = app.wait_tones(1)
            self.assertAlmostEqual(hertz, 1308, delta=20)
            # The length only shows that this was the long tone; its exact measure
            # belongs to the audio device's own tests.
            self.assertAlmostEqual(segment.length_ms, 1019, delta=60)

    def test_alt_and_f10_are_shown_once_and_their_echo_starts_nothing(self):
        with Lumitap({}) as app:
            app.wait_color(RED)
            for i, key in enumerate(("Alt_L", "F10", "Alt_L")):
                app.press(key)
                app.wait_color(GREEN)
                app.release(key)
                app.wait_color(RED)
                app.wait_tones(i + 1)  # apart, so that each tone is counted on its own
            # An echo taken for a key press would light the window and sound again.
            start = time.monotonic()
            while time.monotonic() - start < 0.5:
                self.assertEqual(app.pixel_at_center(), RED)
                time.sleep(0.01)
            app.tap("a")
            tones = app.wait_tones(4)
            self.assertEqual(len(tones), 4, tones)

    def test_the_echo_follows_a_keyboard_layout_changed_while_running(self):
        # Without the lock, so that another client's shortcut grab gets the echo.
        with Lumitap({"WinLock": "0", "PCSpeaker": "False"}) as app:
            app.wait_color(RED)
            app.tap("Alt_L")  # the echo once with the first layout
            app.wait_color(RED)
            # Left Alt and left Super trade their key codes.
            subprocess.run(["setxkbmap", "-option", "altwin:swap_lalt_lwin"], env=app.env, check=True, timeout=20)
            spy = KeySpy(app, "Alt_L", "Super_L")
            app.focus()
            app.press("Alt_R")
            app.wait_color(GREEN)
            app.release("Alt_R")
            app.wait_color(RED)
            spy.wait_for("release Alt_L")
            self.assertEqual(spy.events(), ["press Alt_L", "release Alt_L"])


if __name__ == "__main__":
    unittest.main()
