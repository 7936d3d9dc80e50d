"""On X11, while another program keeps the whole keyboard, the shortcut lock keeps trying without a word for a
moment, then says once that it does not hold, and takes the keyboard as soon as that program lets go."""

import subprocess
import time
import unittest

from harness import GREEN, RED, KeySpy, Lines, Lumitap, tool, wait_until

KEYBOARD_TAKEN = "another program keeps the keyboard grabbed"


class KeyboardTakenTest(unittest.TestCase):
    def keep_keyboard(self, app):
        """Starts another client that grabs the keyboard; it lets go when its standard input is closed."""
        grabber = subprocess.Popen([tool("xgrabkeyboard")], env=app.env, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        app._clients.append(grabber)  # ended with the display, also when the test fails
        errors = Lines(grabber.stderr, "xgrabkeyboard")
        Lines(grabber.stdout, "xgrabkeyboard").expect("grabbed", errors=errors)
        return grabber

    def test_says_once_when_the_keyboard_stays_taken_and_takes_it_when_free(self):
        with Lumitap({"WinLock": "1"}, start=False) as app:
            grabber = self.keep_keyboard(app)
            app.start()
            active = time.monotonic()
            wait_until(lambda: KEYBOARD_TAKEN in app.output(), 15, "Lumitap to say the lock does not hold",
                       interval=0.05)
            # A grab that fails for a moment (a drag, another program's menu) is not worth a word.
            self.assertGreater(time.monotonic() - active, 2.0)
            spy = KeySpy(app, "Super_L")
            app.focus()
            grabber.stdin.close()
            grabber.wait(10)
            # The retries go on: the lock holds once the keyboard is free.
            wait_until(lambda: app.tap("Super_L") or app.pixel_at_center() == GREEN, 5, "the grab to be taken",
                       interval=0.1)
            app.wait_color(RED)  # the error-key time, 500 ms
            spy.clear()
            app.press("Super_L")
            app.wait_color(GREEN)
            app.release("Super_L")
            app.wait_color(RED)
            self.assertEqual(spy.events(), [])
            self.assertEqual(app.output().count(KEYBOARD_TAKEN), 1, app.output())

    def test_says_nothing_with_the_lock_off(self):
        with Lumitap({"WinLock": "0"}, start=False) as app:
            grabber = self.keep_keyboard(app)
            app.start()
            # Long enough for the lock to have spoken, had it been on.
            time.sleep(4)
            grabber.stdin.close()
            grabber.wait(10)
            app.answer_key("a")
            self.assertNotIn("shortcut lock", app.output())


if __name__ == "__main__":
    unittest.main()
