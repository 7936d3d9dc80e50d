#!/usr/bin/env python3
"""The window's colour and size come from the settings file, and a write is on
disk the moment it is made."""

import signal
import unittest

from harness import RED, Lumitap, wait_until
from windows import open_menu

YELLOW = (255, 255, 0)
# 3744 x 2460 twips at 96 DPI.
CLIENT_SIZE = (250, 164)


class SettingsFileTest(unittest.TestCase):
    def test_window_shows_the_stored_normal_colour_at_its_size(self):
        for name, settings, colour in [("empty file", {}, RED), ("yellow stored", {"NormalColor": "65535"}, YELLOW),
                                       ("no file at all", None, RED)]:
            with self.subTest(name), Lumitap(settings) as app:
                app.wait_color(colour)
                self.assertEqual(app.geometry()[2:], CLIENT_SIZE)

    def test_a_menu_write_survives_a_kill_right_after_it(self):
        with Lumitap({"Frequency": "40"}) as app:
            app.wait_color(RED)
            open_menu(app)
            # Down twice reaches "Sound Card Audio"; Return clicks it and writes both audio keys.
            for key in ("Down", "Down", "Return"):
                app.xdotool("key", key)
            wait_until(lambda: app.read_settings().get("SoundCard") == "True", 10, "the audio choice to be saved")
            app.proc.send_signal(signal.SIGKILL)
            app.wait_exit()
            self.assertEqual(app.read_settings(), {"Frequency": "40", "PCSpeaker": "False", "SoundCard": "True"})


if __name__ == "__main__":
    unittest.main()
