"""The shortcut lock natively on Wayland under GNOME Shell, which asks the user before it lets a window take
its shortcuts: once allowed, Super and Alt+Tab reach Lumitap; left unanswered, Lumitap says so once; Super+Escape,
GNOME's key to take the shortcuts back, makes Lumitap say so once."""

import time
import unittest

from gnome import INHIBIT_DIALOG, GnomeLumitap, GnomeShell
from harness import wait_until

LOCK_ON = {"WinLock": "1", "PCSpeaker": "False"}
LOCK_OFF = {"WinLock": "0", "PCSpeaker": "False"}
NOT_GRANTED = "the compositor has not let Lumitap take its shortcuts"
DECLINED = "the compositor declined"
# How long the user stays in another window before going back: longer than a blink of the keyboard focus, which
# Lumitap rides out keeping its request. (GNOME makes a request it has taken back active again only when asked anew.)
AWAY = 1.0

shell = None


class GnomeShortcutLockTest(unittest.TestCase):
    # One shell for the module: each test has a Lumitap of its own, which GNOME asks about anew. (A class
    # fixture: the runner of the modules does not run module fixtures.)
    @classmethod
    def setUpClass(cls):
        global shell
        shell = GnomeShell().__enter__()

    @classmethod
    def tearDownClass(cls):
        global shell
        if shell:
            shell.close()
            shell = None

    def setUp(self):
        shell.hide_overview()

    def start(self, settings):
        app = GnomeLumitap(shell, settings, args=["--log"]).__enter__()
        self.addCleanup(app.close)
        return app

    def assert_super_reaches(self, app):
        """Super goes to Lumitap, pressed until it is released, and the overview stays closed."""
        before = app.logged("release", "Super_L")
        shell.keys(("Super_L", True))
        app.wait_logged("press", "Super_L", before + 1)
        shell.keys(("Super_L", False))
        app.wait_logged("release", "Super_L", before + 1)
        self.assertFalse(shell.overview_active())

    def assert_super_opens_the_overview(self, app):
        shell.tap("Super_L")
        wait_until(shell.overview_active, 10, "the overview to open")
        shell.hide_overview()
        app.wait_focused()

    def test_super_opens_the_overview_with_the_lock_off(self):
        app = self.start(LOCK_OFF)
        self.assertNotIn(INHIBIT_DIALOG, shell.dialogs())
        self.assert_super_opens_the_overview(app)
        self.assertEqual(app.logged("release", "Super_L"), 0, app.output())

    def test_once_allowed_super_and_alt_tab_reach_lumitap(self):
        app = self.start(LOCK_ON)
        shell.wait_dialog(INHIBIT_DIALOG)
        shell.tap("Return")  # Allow
        shell.wait_no_dialog()
        app.wait_focused()
        self.assert_super_reaches(app)
        # Alt+Tab: the keys reach Lumitap, and no window switcher takes the keyboard while Alt is held.
        shell.keys(("Alt_L", True), ("Tab", True), ("Tab", False))
        app.wait_logged("release", "Tab")
        self.assertFalse(shell.modal())
        shell.keys(("Alt_L", False))
        app.wait_logged("release", "Alt_L")
        self.assertFalse(shell.overview_active())
        self.assertNotIn("shortcut lock", app.output())

    def test_an_unanswered_question_gets_the_notice_once(self):
        app = self.start(LOCK_ON)
        shell.wait_dialog(INHIBIT_DIALOG)
        asked = time.monotonic()
        wait_until(lambda: NOT_GRANTED in app.output(), 15, "Lumitap to say the lock is not granted", interval=0.05)
        # Not before the answer is overdue (5 s after the request, which came a moment before the dialog was seen
        # open): the dialog taking the keyboard is no answer.
        self.assertGreater(time.monotonic() - asked, 3, app.output())
        self.assertIn(INHIBIT_DIALOG, shell.dialogs())
        # Deny, which GNOME does not report: the shortcuts stay GNOME's, and nothing more is said.
        shell.tap("Escape")
        shell.wait_no_dialog()
        app.wait_focused()
        self.assert_super_opens_the_overview(app)
        shell.tap("a")
        app.wait_logged("release", "a")  # Lumitap has handled everything before it
        self.assertEqual(app.output().count("shortcut lock"), 1, app.output())

    def test_super_escape_takes_the_shortcuts_back_and_lumitap_says_so_once(self):
        app = self.start(LOCK_ON)
        shell.wait_dialog(INHIBIT_DIALOG)
        shell.tap("Return")
        shell.wait_no_dialog()
        app.wait_focused()
        self.assert_super_reaches(app)
        shell.tap("Escape", modifier="Super_L")
        wait_until(lambda: DECLINED in app.output(), 10, "Lumitap to say the lock does not hold")
        self.assert_super_opens_the_overview(app)
        # Back from another window, Lumitap asks anew, and GNOME, which remembers the answer for the window,
        # grants it without asking.
        other = self.start(LOCK_OFF)
        time.sleep(AWAY)  # the user's pace
        shell.activate(app.proc.pid)
        app.wait_focused()
        self.assertNotIn(INHIBIT_DIALOG, shell.dialogs())
        self.assert_super_reaches(app)
        # Taken back once more: the shortcuts are GNOME's, and the line is not said again.
        shell.tap("Escape", modifier="Super_L")
        self.assert_super_opens_the_overview(app)
        shell.tap("a")
        app.wait_logged("release", "a")  # Lumitap has handled everything before it
        self.assertEqual(app.output().count(DECLINED), 1, app.output())
        self.assertIn("switch to another window and back", app.output())
        self.assertEqual(app.output().count("shortcut lock"), 1, app.output())
        self.assertNotIn("shortcut lock", other.output())


if __name__ == "__main__":
    unittest.main()
