"""Lumitap natively under KWin (KDE Plasma's compositor): the shortcut lock keeps KWin's own shortcuts away
from the desktop while Lumitap has the keyboard and gives them back when it has not, and KWin's task switcher
taking the keyboard in the middle of Alt+Tab ends the display of Alt, whose release then goes to the desktop."""

import contextlib
import json
import unittest

from harness import wait_until
from kwin import ALT, F12, KEY_A, KEY_B, META, PROBE_FIRED, TAB, KWin, KWinLumitap
from sway import note

LOCK_ON = {"WinLock": "1", "PCSpeaker": "False"}
LOCK_OFF = {"WinLock": "0", "PCSpeaker": "False"}


def records(app, event):
    return [json.loads(line) for line in app.output().splitlines()
            if line.startswith("{") and f'"event":"{event}"' in line]


class KdeTest(unittest.TestCase):
    # One KWin for the module; each test has windows of its own, which end with it.
    @classmethod
    def setUpClass(cls):
        cls.kwin = KWin().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.kwin.close()

    def tearDown(self):
        self.kwin.let_go()

    def send_shortcuts(self):
        """Types the probe's Meta+F12, then Alt+Tab; which of them KWin acted on, once it has handled them:
        "meta-f12" when the probe's shortcut fired, "alt-tab" when the task switcher changed the active window."""
        kwin = self.kwin
        active, fired = kwin.active(), kwin.probe().count(PROBE_FIRED)
        kwin.keys(META, F12)
        kwin.keys(ALT, TAB)
        kwin.settle()
        return ({"meta-f12"} if kwin.probe().count(PROBE_FIRED) > fired else set()) | (
            {"alt-tab"} if kwin.active() != active else set())

    def assert_held(self, app):
        # The lock follows the keyboard a moment after KWin gives it, and KWin says nothing of it: a first round
        # that went by (and came back to Lumitap, Alt+Tab from the other window) is sent once more, and the
        # test's output says so.
        got = self.send_shortcuts()
        if got:
            note(f"KWin acted on {sorted(got)} before Lumitap's lock followed its keyboard; sent once more")
            if self.kwin.active() != app.proc.pid:
                app.activate()
            got = self.send_shortcuts()
        self.assertEqual(got, set(), "KWin's shortcuts were not held back")

    def test_lock_keeps_kwins_shortcuts_while_lumitap_has_the_keyboard(self):
        kwin = self.kwin
        with KWinLumitap(kwin, LOCK_OFF) as other, KWinLumitap(kwin, LOCK_ON, args=["--log=json"]) as app:
            self.assert_held(app)
            # Their keys reach Lumitap instead, Tab too.
            wait_until(lambda: [r["key"] for r in records(app, "release")][-4:] == ["F12", "Super_L", "Tab", "Alt_L"],
                       5, "the shortcuts' keys to reach Lumitap")
            self.assertEqual([r["key"] for r in records(app, "press")][-4:], ["Super_L", "F12", "Alt_L", "Tab"])
            # With the other window active, whose lock is off, both fire: Alt+Tab goes back to Lumitap.
            other.activate()
            self.assertEqual(self.send_shortcuts(), {"meta-f12", "alt-tab"})
            app.wait_active()
            self.assert_held(app)
            self.assertNotIn("shortcut lock", app.output())

    def test_kwins_shortcuts_fire_with_the_lock_off(self):
        with KWinLumitap(self.kwin, LOCK_OFF) as other, KWinLumitap(self.kwin, LOCK_OFF) as app:
            self.assertEqual(self.send_shortcuts(), {"meta-f12", "alt-tab"})
            other.wait_active()

    def test_the_task_switcher_taking_the_keyboard_ends_the_display_of_alt(self):
        # Lumitap alone, the switcher giving the keyboard back to it; and with another window, which Alt's
        # release chooses.
        for others in ([], [LOCK_OFF]):
            with self.subTest(other_windows=len(others)):
                try:
                    self.check_switcher_ends_alt(others)
                finally:
                    self.kwin.let_go()

    def check_switcher_ends_alt(self, others):
        kwin = self.kwin
        with contextlib.ExitStack() as stack:
            other_apps = [stack.enter_context(KWinLumitap(kwin, settings)) for settings in others]
            app = stack.enter_context(KWinLumitap(kwin, LOCK_OFF, args=["--log=json"]))
            # A key through first: a window that got the keyboard and lost it again before the toolkit had
            # made it active would never hear it was left.
            kwin.keys(KEY_A)
            wait_until(lambda: records(app, "release"), 5, "the first key to reach Lumitap")
            kwin.send(f"{ALT}+", f"{TAB}+")
            kwin.settle()  # the switcher is open, Alt held
            # The switcher takes the keyboard with the next key: Lumitap ends Alt's display and logs it.
            kwin.send(f"{TAB}-")
            lost = wait_until(lambda: records(app, "lost"), 5, "the log to say the keyboard was lost")
            self.assertEqual([(r["key"], r["vk"]) for r in lost], [("Alt_L", 18)], lost)
            # Alt's release closes the switcher and activates the window chosen.
            kwin.send(f"{ALT}-")
            kwin.settle()
            if other_apps:
                other_apps[0].wait_active()
                app.activate()
            app.wait_active()
            kwin.keys(KEY_B)
            # Alt's release went to the desktop; b is a key on its own, not one pressed with Alt held.
            wait_until(lambda: [r["key"] for r in records(app, "release")] == ["a", "b"], 5,
                       "the next key to be logged")
            self.assertEqual([(r["key"], r["modifiers"]) for r in records(app, "press")],
                             [("a", 0), ("Alt_L", 4), ("b", 0)], app.output())

if __name__ == "__main__":
    unittest.main()
