"""The shortcut lock of Lumitap.exe under Wine: a low-level keyboard hook keeps the Windows key and
Alt+Tab from every other program while Lumitap's window is active, and shows them in the window;
without the lock, and after the program has ended, they reach other programs again.

Another program is tests/wine/tools/keyprobe.c: a low-level hook of its own, installed before
Lumitap's, so that the system asks Lumitap's first (the last installed is asked first, on Windows
as on Wine). A key the probe never sees was kept."""

import unittest

from wineharness import GREEN, KeyProbe, RED, WineLumitap, WineTestCase

LOCKED = {"WinLock": "1", "PCSpeaker": "False", "SoundCard": "False", "TabDuration": "1"}
# A low-level hook sees the left Alt key as VK_LMENU.
VK_LWIN, VK_TAB, VK_LMENU, VK_X = 91, 9, 164, 88


class WineShortcutLockTest(WineTestCase):
    def assert_reaches_the_probe(self, app, probe):
        """Taps the Windows key, which must reach the probe, now that its window has the keyboard: no lock
        keeps it from a program that is not Lumitap's window. Wine may drop the first key press after a
        change of focus (only its release arrives): x, which no lock keeps, goes first, and its release
        tells that the probe has the keyboard."""
        app.tap("x")
        probe.wait_for(f"up {VK_X}")
        probe.clear()
        app.tap("Super_L")
        probe.wait_for(f"up {VK_LWIN}")
        self.assertEqual(probe.lines, [f"down {VK_LWIN}", f"up {VK_LWIN}"])

    def key_probe(self):
        """The other program, ended after the test."""
        probe = KeyProbe(self.session)
        self.addCleanup(probe.close)
        return probe

    def settle(self, app, probe):
        """Taps x, which no lock keeps, and waits until the probe has seen it: by then it has seen
        every key before it that reached it."""
        app.tap("x")
        probe.wait_for(f"up {VK_X}")

    def test_lock_keeps_the_windows_key_and_alt_tab_and_shows_them(self):
        probe = self.key_probe()
        with WineLumitap(self.session, LOCKED) as app:
            app.wait_color(RED, timeout=20)
            probe.clear()
            app.press("Super_L")
            app.wait_color(GREEN)
            app.release("Super_L")
            app.wait_color(RED)
            self.settle(app, probe)
            self.assertFalse([line for line in probe.lines if line.split()[1] == str(VK_LWIN)], probe.lines)

            probe.clear()
            app.press("Alt_L")
            app.wait_color(GREEN)
            app.tap("Tab")
            app.release("Alt_L")
            app.wait_color(RED)
            self.settle(app, probe)
            self.assertIn(f"down {VK_LMENU}", probe.lines)
            self.assertFalse([line for line in probe.lines if line.split()[1] == str(VK_TAB)], probe.lines)

    def test_without_the_lock_the_windows_key_reaches_other_programs(self):
        probe = self.key_probe()
        with WineLumitap(self.session, LOCKED | {"WinLock": "0"}) as app:
            app.wait_color(RED, timeout=20)
            probe.clear()
            app.tap("Super_L")
            probe.wait_for(f"down {VK_LWIN}")
            probe.wait_for(f"up {VK_LWIN}")

    def test_when_lumitap_is_not_active_or_has_ended_the_windows_key_reaches_other_programs(self):
        probe = self.key_probe()
        with WineLumitap(self.session, LOCKED) as app:
            app.wait_color(RED, timeout=20)
            # Another window takes the keyboard: the lock lets go as the window loses it, before the window
            # drops the key it shows (Wine tells the program through the same deactivation).
            window = probe.window(app)
            app.press("a")
            app.wait_color(GREEN)
            app.focus(window)
            app.wait_color(RED)
            app.release("a")
            self.assert_reaches_the_probe(app, probe)
            # Back to Lumitap, which ends through its menu.
            app.focus()
            app.click(3, 20, 20)
            app.wait_menu()
            app.tap("e")  # "&Exit"
            self.assertEqual(app.wait_exit(20), 0)
            app.focus(window)
            self.assert_reaches_the_probe(app, probe)


if __name__ == "__main__":
    unittest.main()
