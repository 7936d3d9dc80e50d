"""The shortcut lock of Lumitap.exe under Wine: a low-level keyboard hook keeps the Windows key and
Alt+Tab from every other program while Lumitap's window is active, and shows them in the window;
without the lock, and after the program has ended, they reach other programs again.

Another program is tests/wine/tools/keyprobe.c: a low-level hook of its own, installed before
Lumitap's, so that the system asks Lumitap's first (the last installed is asked first, on Windows
as on Wine). A key the probe never sees was kept."""

import unittest

from wineharness import GREEN, HarnessError, KeyProbe, RED, WineLumitap, WineTestCase, wait_until

LOCKED = {"WinLock": "1", "PCSpeaker": "False", "SoundCard": "False", "TabDuration": "1"}
# A low-level hook sees the left Alt key as VK_LMENU.
VK_LWIN, VK_TAB, VK_LMENU, VK_X = 91, 9, 164, 88


class WineShortcutLockTest(WineTestCase):
    def assert_reaches(self, app, probe, key, vk):
        """Taps key until the probe sees both its press and its release. Right after a change of focus
        Wine may still be taking in the new focus (a press in that moment reaches no program, only its
        release does) and Lumitap may still be letting go of its lock; a key it keeps for good never
        reaches the probe, and the wait fails."""

        def reached():
            probe.clear()
            app.tap(key)
            try:
                probe.wait_for(f"up {vk}", timeout=2)
            except HarnessError:
                return False
            return f"down {vk}" in probe.lines

        wait_until(reached, 15, f"{key} to reach the key probe (it saw {probe.lines})")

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
            # Another window takes the keyboard: the lock lets go.
            window = probe.window(app)
            app.focus(window)
            self.assert_reaches(app, probe, "Super_L", VK_LWIN)
            # Back to Lumitap, which ends through its menu.
            app.focus()
            app.click(3, 20, 20)
            app.wait_menu()
            app.tap("e")  # "&Exit"
            self.assertEqual(app.wait_exit(20), 0)
            app.focus(window)
            self.assert_reaches(app, probe, "Super_L", VK_LWIN)


if __name__ == "__main__":
    unittest.main()
