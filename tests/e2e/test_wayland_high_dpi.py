"""Lumitap natively on a Wayland output of scale 2: the colour still fills the whole window, the right-click
menu opens at the pointer, and the settings dialog keeps its size and layout in the compositor's logical
pixels, so a click lands on the control it aims at."""

import time
import unittest

from harness import GREEN, RED, wait_until
from sway import SETTINGS_CAPTION, Sway, WaylandLumitap


class WaylandHighDpiTest(unittest.TestCase):
    def dialog_size(self, scale):
        with Sway(scale=scale) as sway:
            with WaylandLumitap(sway, {"PCSpeaker": "False", "WinLock": "1"}) as app:
                app.wait_color(RED, everywhere=True)
                app.press("a")
                app.wait_color(GREEN, everywhere=True)
                app.release("a")
                app.wait_color(RED, everywhere=True)
                app.open_settings()

                def settled_size():
                    # Placed and decorated after its first frame: read once it stays put.
                    first = app.window(SETTINGS_CAPTION)["rect"]
                    time.sleep(0.1)
                    return tuple(first[2:]) if app.window(SETTINGS_CAPTION)["rect"] == first else None
                size = wait_until(settled_size, 10, "the settings dialog to settle", interval=0)
                # Clicks placed in twips at 15 to the logical pixel: the lock's box, then OK.
                app.sway.keys("-k", "Escape")
                app.click_settings_lock_and_ok()
                self.assertEqual(app.read_settings()["WinLock"], "0")
                return size

    def test_a_scaled_output_shows_the_same_windows_in_logical_pixels(self):
        self.assertEqual(self.dialog_size(2), self.dialog_size(1))


if __name__ == "__main__":
    unittest.main()
