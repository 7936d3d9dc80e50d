"""The shortcut lock natively on Wayland, under a real compositor: sway's own bindings stay away from the
desktop while Lumitap has the keyboard with the lock on, and come back whenever it should let go."""

import unittest

from harness import GREEN, RED, tool, wait_until
from sway import Sway, ToolLines, WaylandLumitap, note

LOCK_ON = {"WinLock": "1"}
LOCK_OFF = {"WinLock": "0"}
DECLINED = "the compositor declined"
NOT_GRANTED = "the compositor has not let Lumitap take its shortcuts"


def send_bindings(sway):
    """Presses both test bindings; returns once sway has handled them."""
    sway.clear("super-return")
    sway.clear("alt-tab")
    sway.keys("-M", "logo", "-k", "Return", "-m", "logo")
    sway.keys("-M", "alt", "-k", "Tab", "-m", "alt")
    sway.settle()
    return {flag for flag in ("super-return", "alt-tab") if sway.fired(flag)}


class WaylandShortcutLockTest(unittest.TestCase):
    # The window learns of its focus, and asks for the shortcuts or lets them go, a moment after sway shows
    # it; sway says nothing of it. A first round of the bindings that went by before that is sent once
    # more, and the test's output says so.
    def expect_bindings(self, sway, fired, what):
        got = send_bindings(sway)
        if got != fired:
            note(f"sway's bindings: {sorted(got)} fired, not {sorted(fired)}, before the window followed its "
                 "focus; sent once more")
            got = send_bindings(sway)
        self.assertEqual(got, fired, what)

    def assert_held(self, sway):
        self.expect_bindings(sway, set(), "sway's bindings were not held back")

    def assert_free(self, sway):
        self.expect_bindings(sway, {"super-return", "alt-tab"}, "sway's bindings did not fire")

    def test_lock_keeps_the_bindings_and_lumitap_sees_their_keys(self):
        with Sway() as sway, WaylandLumitap(sway, LOCK_ON) as app:
            app.wait_color(RED)
            self.assert_held(sway)
            # The Super key of the shortcut reaches the window, held as long as it is held.
            app.press("Return", modifier="logo")
            app.wait_color(GREEN)
            app.release("Return", modifier="logo")
            app.wait_color(RED)
            self.assertFalse(sway.fired("super-return"))
            self.assertNotIn("shortcut lock", app.output())

    def test_bindings_fire_with_the_lock_off_and_while_another_window_has_the_focus(self):
        with Sway() as sway:
            with WaylandLumitap(sway, LOCK_OFF):
                self.assert_free(sway)
            with WaylandLumitap(sway, LOCK_ON) as app, WaylandLumitap(sway, LOCK_OFF) as other:
                self.assert_free(sway)  # the other window has the focus
                app.focus()
                self.assert_held(sway)
                other.focus()
                self.assert_free(sway)
                app.focus()
                self.assert_held(sway)

    def test_turning_the_lock_off_and_on_in_the_settings(self):
        with Sway() as sway, WaylandLumitap(sway, LOCK_ON) as app:
            self.assert_held(sway)
            app.click_settings_lock_and_ok()
            self.assertEqual(app.read_settings()["WinLock"], "0")
            app.wait_focused()
            self.assert_free(sway)
            app.click_settings_lock_and_ok()
            self.assertEqual(app.read_settings()["WinLock"], "1")
            app.wait_focused()
            self.assert_held(sway)

    def test_bindings_fire_again_after_exit(self):
        with Sway() as sway, WaylandLumitap(sway, LOCK_ON) as app:
            self.assert_held(sway)
            # As the window's close button would.
            sway.swaymsg(f"[pid={app.proc.pid}] kill")
            self.assertEqual(app.wait_exit(), 0)
            self.assert_free(sway)

    def test_lock_returns_each_time_the_window_is_shown_again(self):
        with Sway() as sway:
            tool_ = ToolLines([tool("locktoggle")], sway.env(QT_QPA_PLATFORM="wayland"), "locktoggle")
            self.addCleanup(tool_.close)
            window = tool_.proc

            def command(line):
                tool_.command(line, answer="done")

            def focused():
                return any(w["pid"] == window.pid and w["focused"] for w in sway.windows())

            tool_.expect("ready")
            wait_until(focused, 20, "the window to have the focus")
            self.assert_held(sway)
            for _ in range(3):
                command("hide")
                wait_until(lambda: not any(w["pid"] == window.pid for w in sway.windows()), 10,
                           "the window to go")
                self.assert_free(sway)
                command("show")
                wait_until(focused, 10, "the window to have the focus again")
                self.assert_held(sway)
            # A second inhibitor for one surface would have ended its connection.
            self.assertIsNone(window.poll())

    def test_says_once_when_the_compositor_declines(self):
        with Sway() as sway, WaylandLumitap(sway, LOCK_ON) as app, WaylandLumitap(sway, LOCK_OFF) as other:

            def decline():
                # The user takes the shortcuts back through the compositor. (After this seat command sway
                # 1.7 keeps only the keyboard of the wtype running at the time: each key sent later comes
                # with a keyboard of its own, and a window that had the focus has to be given it anew.)
                other.focus()
                app.focus()
                wait_until(lambda: sway.swaymsg("seat", "-", "shortcuts_inhibitor", "deactivate", check=False), 10,
                           "sway to take the shortcuts back")

            app.focus()
            self.assert_held(sway)
            decline()
            wait_until(lambda: DECLINED in app.output(), 10, "Lumitap to say the lock does not hold")
            self.assert_free(sway)
            # Asked again at the next activation, and granted.
            other.focus()
            app.focus()
            self.assert_held(sway)
            decline()
            self.assert_free(sway)
            self.assertEqual(app.output().count(DECLINED), 1, app.output())


    def test_says_once_when_the_compositor_never_answers(self):
        with Sway() as sway, WaylandLumitap(sway, LOCK_ON) as app, WaylandLumitap(sway, LOCK_OFF) as other:
            # sway told to grant nothing to this window: it leaves the request without an answer, as GNOME
            # does while it asks the user.
            sway.swaymsg(f"[pid={app.proc.pid}] shortcuts_inhibitor disable")
            for _ in range(2):
                other.focus()
                self.assert_free(sway)  # long enough for Lumitap to let its request go
                app.focus()
                wait_until(lambda: NOT_GRANTED in app.output(), 15, "Lumitap to say the lock is not granted")
                self.assert_free(sway)
            self.assertEqual(app.output().count(NOT_GRANTED), 1, app.output())

    def test_a_request_outlives_another_window_taking_the_keyboard_at_once(self):
        # GNOME asks the user in a window of its own, which takes the keyboard just after the request; sway told
        # to grant nothing, with another window focused right after Lumitap's, does the same. The request is kept
        # through it, so the notice comes once its answer is overdue.
        with Sway() as sway, WaylandLumitap(sway, LOCK_ON) as app, WaylandLumitap(sway, LOCK_OFF) as other:
            self.assert_free(sway)  # long enough for Lumitap to let its first, granted, request go
            sway.swaymsg(f"[pid={app.proc.pid}] shortcuts_inhibitor disable")
            app.focus()
            sway.settle()  # Lumitap has the keyboard and has asked
            other.focus()
            wait_until(lambda: NOT_GRANTED in app.output(), 15, "Lumitap to say the lock is not granted")
            self.assertEqual(app.output().count(NOT_GRANTED), 1, app.output())
            self.assertIn("restart Lumitap", app.output())


if __name__ == "__main__":
    unittest.main()
