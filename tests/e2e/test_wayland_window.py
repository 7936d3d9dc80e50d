"""Lumitap as a native Wayland client under a real compositor: the platform it picks, colours and error keys."""

import time
import unittest

from harness import GREEN, RED
from sway import Sway, WaylandLumitap


class WaylandWindowTest(unittest.TestCase):
    def test_runs_natively_in_a_wayland_session_unless_the_user_chose_a_platform(self):
        # Both displays are there, as in a desktop session with XWayland.
        with Sway(xwayland=True) as sway:
            for platform, shell in ((None, "xdg_shell"), ("xcb", "xwayland"), ("wayland", "xdg_shell")):
                with self.subTest(QT_QPA_PLATFORM=platform), WaylandLumitap(sway, {}, platform=platform) as app:
                    self.assertEqual(app.window()["shell"], shell)
                    app.wait_color(RED)

    def test_press_shows_green_and_release_red_over_the_whole_window(self):
        with Sway() as sway, WaylandLumitap(sway, {}) as app:
            app.wait_color(RED, everywhere=True)
            # Alt and F10 too, whose echo Wayland does not allow: they show like any other key.
            for key in ("a", "Return", "F5", "Alt_L", "F10"):
                with self.subTest(key=key):
                    app.press(key)
                    app.wait_color(GREEN, everywhere=True)
                    app.release(key)
                    app.wait_color(RED, everywhere=True)

    def lit_seconds(self, tab_duration):
        with Sway() as sway, WaylandLumitap(sway, {"TabDuration": str(tab_duration)}) as app:
            app.wait_color(RED)
            # Released at once: the display keeps its own time.
            app.tap("Pause")
            app.wait_color(GREEN)
            shown = time.monotonic()
            app.wait_color(RED, timeout=tab_duration * 0.5 + 5)
            return time.monotonic() - shown

    def test_error_key_stays_lit_for_its_own_time_although_released_early(self):
        for tab_duration, seconds in ((1, 0.5), (4, 2.0)):
            with self.subTest(TabDuration=tab_duration):
                lit = self.lit_seconds(tab_duration)
                # Wide enough for a busy machine, narrow enough to tell 0.5 s from 2 s and from the release.
                self.assertGreater(lit, seconds - 0.15)
                self.assertLess(lit, seconds + 0.8)


if __name__ == "__main__":
    unittest.main()
