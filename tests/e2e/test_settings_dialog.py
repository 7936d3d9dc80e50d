"""The settings dialog in the real program: opened from the context menu, used by mouse or by keyboard alone,
and what its OK or Cancel does to the next key press."""

import math
import os
import struct
import unittest
import wave

import windows
from harness import GREEN, RED, Lumitap, LoggingLumitap, wait_until

BLUE = (0, 0, 255)
BROWSE_CAPTION = "Browse for Wave Sound"
TWIPS_PER_PIXEL = 15  # Xvfb's 96 DPI

# Centres of controls in the dialog's client area, in twips.
HIGHLIGHT_BLUE = (3840 + 1560 + 186, 1320 + 720 + 186)
OK_BUTTON = (3960 + 546, 2880 + 186)
CANCEL_BUTTON = (5160 + 546, 2880 + 186)
SOUND_CARD = (120 + 150, 1200 + 126)
# In the context menu S names Sound Card Audio and then Settings: the first press selects the one, the second
# the other, and Return chooses it.
SETTINGS_ACCESS_KEYS = ("s", "s", "Return")
# Frequency 80 and duration 10: 828 Hz for 118 ms, recorded whole through SDL's disk driver; the fades take a
# fraction of a millisecond off either end, below the threshold of a sound.
TONE_80_10 = (828, 118)


class SettingsDialogTest(unittest.TestCase):
    def open_settings(self, app):
        """Right-click, then choose Settings in the menu; returns the dialog's window."""
        return windows.open_settings(app)

    def click_in(self, app, dialog, twips):
        x, y, _, _ = app.geometry(dialog)
        app.xdotool("mousemove", "--sync", x + round(twips[0] / TWIPS_PER_PIXEL), y + round(twips[1] / TWIPS_PER_PIXEL))
        app.xdotool("click", 1)

    def wait_closed(self, app):
        app.wait_window_closed(windows.SETTINGS_CAPTION)
        app.park_pointer()
        app.focus()

    def test_ok_with_blue_as_highlight_shows_blue_at_the_next_press(self):
        with Lumitap({}) as app:
            app.wait_color(RED)
            dialog = self.open_settings(app)
            x, y, width, height = app.geometry(dialog)
            self.assertEqual((width, height), (round(6396 / TWIPS_PER_PIXEL), round(3312 / TWIPS_PER_PIXEL)))
            # Centred on the screen.
            self.assertAlmostEqual(x + width / 2, 1024 / 2, delta=2)
            self.assertAlmostEqual(y + height / 2, 768 / 2, delta=2)

            self.click_in(app, dialog, HIGHLIGHT_BLUE)
            self.click_in(app, dialog, OK_BUTTON)
            self.wait_closed(app)
            self.assertEqual(app.read_settings(), {
                "WinLock": "1", "PCSpeaker": "True", "SoundCard": "False", "Frequency": "88", "Duration": "2",
                "Sound": "103", "NormalColor": "255", "HighColor": "16711680", "TabDuration": "1"})
            app.wait_color(RED)
            app.press("a")
            app.wait_color(BLUE)
            app.release("a")
            app.wait_color(RED)

    def test_cancel_changes_nothing(self):
        for how in ("Cancel button", "Esc"):
            with self.subTest(how), Lumitap({"TabDuration": "2", "HighColor": "65280"}) as app:
                with open(app.settings_path, "rb") as f:
                    before = f.read()
                app.wait_color(RED)
                dialog = self.open_settings(app)
                self.click_in(app, dialog, HIGHLIGHT_BLUE)
                if how == "Esc":
                    app.xdotool("key", "Escape")
                else:
                    self.click_in(app, dialog, CANCEL_BUTTON)
                self.wait_closed(app)
                with open(app.settings_path, "rb") as f:
                    self.assertEqual(f.read(), before)
                app.press("a")
                app.wait_color(GREEN)
                app.release("a")
                app.wait_color(RED)

    def test_keyboard_alone_changes_what_the_next_press_shows_and_sounds(self):
        with Lumitap({}) as app:
            app.wait_color(RED)
            dialog = self.open_settings(app)
            # Frequency 88 down to 80, duration 2 up to 10.
            app.xdotool("key", "alt+f")
            app.xdotool("key", *["Left"] * 8)
            app.xdotool("key", "alt+d")
            app.xdotool("key", *["Right"] * 8)
            # From the duration on: Test, the error highlight length, the lock, ten normal boxes, then
            # the highlight boxes up to blue.
            app.xdotool("key", *["Tab"] * 22)
            app.xdotool("key", "space")
            app.xdotool("key", "Return")
            self.wait_closed(app)
            settings = app.read_settings()
            self.assertEqual((settings["Frequency"], settings["Duration"], settings["HighColor"]),
                             ("80", "10", "16711680"))
            app.press("a")
            app.wait_color(BLUE)
            app.release("a")
            app.wait_color(RED)
            (segment, hertz), = app.wait_tones(1)
            self.assertWholeTone(segment, hertz, TONE_80_10)
            self.assertEqual(dialog in app.visible_windows(), False)

    def test_settings_opened_by_its_shared_access_key_leaves_the_next_tone_whole(self):
        settings = {"Frequency": "80", "Duration": "10"}
        with LoggingLumitap(["--log=json"], settings=settings) as app:
            with open(app.settings_path, "rb") as f:
                before = f.read()
            app.wait_color(RED)
            dialog = windows.open_dialog(app, SETTINGS_ACCESS_KEYS, windows.SETTINGS_CAPTION)
            windows.close_dialog(app, dialog, windows.SETTINGS_CAPTION)
            app.focus()
            app.press("a")
            app.wait_color(GREEN)
            app.release("a")
            app.wait_color(RED)
            (segment, hertz), = app.wait_tones(1)
            self.assertWholeTone(segment, hertz, TONE_80_10)
            # No key of the menu or the dialog reached the window as a press, and the first S chose nothing.
            records = wait_until(lambda: any(r["event"] == "release" and r["key"] == "a" for r in app.records())
                                 and app.records(), 10, "the release of a in the log")
            self.assertEqual([r["key"] for r in records if r["event"] == "press"], ["a"], records)
            with open(app.settings_path, "rb") as f:
                self.assertEqual(f.read(), before)

    def assertWholeTone(self, segment, hertz, tone):
        self.assertAlmostEqual(hertz, tone[0], delta=15)
        self.assertAlmostEqual(segment.length_ms, tone[1], delta=1.0)

    def test_a_wave_file_chosen_by_browsing_plays_at_the_next_press(self):
        with Lumitap({}) as app:
            path = os.path.join(app.dir, "my sounds", "a 440 Hz tone.wav")
            os.makedirs(os.path.dirname(path))
            with wave.open(path, "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(22050)
                w.writeframes(b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * 440 * i / 22050)))
                                       for i in range(22050 * 3 // 10)))
            app.wait_color(RED)
            dialog = self.open_settings(app)
            # Sound card, then the list's last fixed item, Browse..., which opens the open dialog. (An access
            # key clicks its button a moment later, so the mouse selects the sound card here.)
            self.click_in(app, dialog, SOUND_CARD)
            app.xdotool("key", "alt+n", "End")
            chooser = app.wait_window(BROWSE_CAPTION)
            app.focus(chooser)
            app.xdotool("type", "--delay", "5", path)
            app.xdotool("key", "Return")
            app.wait_window_closed(BROWSE_CAPTION)
            dialog = app.wait_window(windows.SETTINGS_CAPTION)
            # OK by the mouse: a Return typed while the dialog takes the focus back from the chooser may come
            # before the dialog is active again on a busy machine.
            self.click_in(app, dialog, OK_BUTTON)
            self.wait_closed(app)
            settings = app.read_settings()
            self.assertEqual((settings["PCSpeaker"], settings["SoundCard"], settings["Sound"]), ("False", "True", path))
            app.tap("a")
            (segment, hertz), = app.wait_tones(1)
            self.assertAlmostEqual(hertz, 440, delta=10)
            self.assertAlmostEqual(segment.length_ms, 300, delta=20)


if __name__ == "__main__":
    unittest.main()
