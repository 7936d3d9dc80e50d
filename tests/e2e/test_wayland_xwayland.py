"""Lumitap through XWayland under a real compositor: it works as an X client, and says once that its
shortcut lock cannot hold there, since the X server's keyboard grab never reaches the compositor."""

import unittest

from harness import GREEN, RED, wait_until
from sway import Sway, WaylandLumitap

THROUGH_XWAYLAND = "cannot hold through XWayland"


class XWaylandTest(unittest.TestCase):
    def test_works_and_says_once_that_the_lock_cannot_hold(self):
        with Sway(xwayland=True) as sway, WaylandLumitap(sway, {"WinLock": "1"}, x11=True) as app, \
                WaylandLumitap(sway, {"WinLock": "0"}) as other:
            self.assertEqual(app.window()["shell"], "xwayland")
            app.focus()
            app.wait_color(RED)
            app.press("a")
            app.wait_color(GREEN, everywhere=True)
            app.release("a")
            app.wait_color(RED, everywhere=True)
            wait_until(lambda: THROUGH_XWAYLAND in app.output(), 10, "Lumitap to say its lock cannot hold")
            # What it says is so: sway's bindings fire while Lumitap has the keyboard with the lock on.
            sway.keys("-M", "logo", "-k", "Return", "-m", "logo")
            sway.wait_fired("super-return")
            # Activated again, it does not say it again.
            other.focus()
            app.focus()
            app.press("b")
            app.wait_color(GREEN)
            app.release("b")
            app.wait_color(RED)
            self.assertEqual(app.output().count(THROUGH_XWAYLAND), 1, app.output())

    def test_with_the_lock_off_it_says_nothing(self):
        with Sway(xwayland=True) as sway, WaylandLumitap(sway, {"WinLock": "0"}, x11=True) as app:
            app.wait_color(RED)
            app.press("a")
            app.wait_color(GREEN)
            app.release("a")
            app.wait_color(RED)
            self.assertNotIn("shortcut lock", app.output())


if __name__ == "__main__":
    unittest.main()
