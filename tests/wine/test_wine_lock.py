"""The shortcut lock of Lumitap.exe under Wine: a low-level keyboard hook keeps the Windows key and
Alt+Tab from every other program while Lumitap's window is active, and shows them in the window;
without the lock, and after the program has ended, they reach other programs again.

Another program is tests/wine/tools/keyprobe.c: a low-level hook of its own, installed before
Lumitap's, so that the system asks Lumitap's first (the last installed is asked first, on Windows
as on Wine). A key the probe never sees was kept.

A kept key reaches the window as the system would have given it: the log has its scan code with the
extended bit and its own time, and the key map marks its key. Keys here are sent by X key code
(harness keys(), XTest): xdotool, asked for a right-hand modifier by name (Super_R, Control_R,
Alt_R), presses the left-hand one of the same modifier as well, so a Right Super tapped through it
comes to every Windows program (the probe too, with no Lumitap running) as Left Super and Right Super
at the same millisecond. Neither Wine nor the hook makes that second key."""

import subprocess
import time
import unittest

from wineharness import (GREEN, RED, VK_X, HarnessError, KeyProbe, WineLumitap, WineTestCase, log_events, wait_until,
                         x_releases)

LOCKED = {"WinLock": "1", "PCSpeaker": "False", "SoundCard": "False", "TabDuration": "1"}
# A low-level hook sees the left Alt key as VK_LMENU.
VK_LWIN, VK_TAB, VK_LMENU = 91, 9, 164
# How long a key is held between its press and its release (X server time, which Wine's key times follow).
HOLD_MS = 300
# The longest tone (Frequency 60, Duration 96: 976 ms) holds the window's thread for each key pressed.
LONG_TONE = {"PCSpeaker": "True", "Frequency": "60", "Duration": "96"}
LONG_TONE_MS = 976




def never_pressed(app):
    """The keys the --log summary says the map's board never had, once the program has ended."""
    for line in app.output().splitlines():
        if " board never pressed (" in line:
            return line.split("): ", 1)[1].rstrip(".").split(", ")
    raise HarnessError(f"no summary of the key map in the output:\n{app.output()[-2000:]}")


def probe_keys(probe):
    """(event, vk, scan code, extended, time) of each key line of a probe started with detail."""
    keys = []
    for line in probe.lines:
        words = line.split()
        if words[0] in ("down", "up"):
            fields = dict(zip(words[-6::2], words[-5::2]))
            keys.append((words[0], int(words[1]), int(fields["scan"]), int(fields["ext"]), int(fields["time"])))
    return keys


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

    def start_logged(self, settings, args=("--map", "--log=json")):
        """Lumitap with the key map and the JSON key log, ready for keys: x, which no lock keeps, is in the
        log. Wine may drop the first key press after the window takes the keyboard (only its release
        arrives): x is then tapped once more, and the test says so."""
        app = WineLumitap(self.session, settings, args=list(args)).__enter__()
        self.addCleanup(app.__exit__, None, None, None)
        for attempt in (1, 2):
            app.keys("x+", "x-")
            wait_until(lambda: x_releases(app) == attempt, 20, "x in the log")
            if ("press", VK_X) in [(e["event"], e["vk"]) for e in log_events(app)]:
                break
            print("Wine gave x's release without its press, the first key after a change of focus: x again",
                  flush=True)
        return app

    def end_and_read_map(self, app):
        """Closes the main window; the keys the map never had, from the summary."""
        app.focus()
        app.close_window()
        self.assertEqual(app.wait_exit(20), 0)
        return never_pressed(app)

    def test_kept_keys_reach_the_window_with_their_scan_code_time_and_key(self):
        # (X keys: held in turn for HOLD_MS each, the last released first; the log's (vk, keycode) of the
        # keys the window gets, in press order, with the extended bit 0x100; the map's names of them)
        cases = [(["Super_L"], [(91, 0x15B)], ["Left Super"]),
                 (["Super_R"], [(92, 0x15C)], ["Right Super"]),
                 (["Alt_L", "Tab"], [(18, 0x38), (9, 0x0F)], ["Left Alt", "Tab"]),
                 (["Control_L", "Escape"], [(17, 0x1D), (27, 0x01)], ["Left Ctrl", "Esc"])]
        probe = self.key_probe()
        app = self.start_logged(LOCKED)
        for keys, logged, _ in cases:
            with self.subTest(keys=keys):
                probe.clear()
                before = len(log_events(app))
                steps = [f"{key}+" for key in keys] + [HOLD_MS] + [f"{key}-" for key in reversed(keys)]
                app.keys(*steps)
                self.settle(app, probe)
                wait_until(lambda: [e for e in log_events(app)[before:] if e["vk"] == VK_X and e["event"] == "release"],
                           10, "x in the log")
                events = [e for e in log_events(app)[before:] if e["vk"] != VK_X]
                presses = [(e["vk"], e["keycode"]) for e in events if e["event"] == "press"]
                releases = [(e["vk"], e["keycode"]) for e in events if e["event"] == "release"]
                # One press and one release per key: a Right Super is no Left Super too.
                self.assertEqual(presses, logged, events)
                self.assertEqual(sorted(releases), sorted(logged), events)
                # The last key pressed was held HOLD_MS by the X server's clock, which Wine's key times follow
                # but for its conversion to its own tick count (2 ms off seen): the kept key's own time.
                held = [e["held_ms"] for e in events if e["event"] == "release" and e["vk"] == logged[-1][0]]
                self.assertGreaterEqual(held[0], HOLD_MS - 20, events)
                self.assertLess(held[0], HOLD_MS + 1000, events)
                # Kept from every other program.
                kept = {VK_LWIN, 92, VK_TAB, 27}
                self.assertFalse([line for line in probe.lines if int(line.split()[1]) in kept], probe.lines)
        missing = self.end_and_read_map(app)
        for _, _, names in cases:
            for name in names:
                self.assertNotIn(name, missing)
        self.assertIn("Right Ctrl", missing)
        self.assertIn("Right Alt", missing)

    def test_a_click_on_another_window_during_a_long_tone_lets_the_windows_key_through_at_once(self):
        probe = KeyProbe(self.session, detail=True)
        self.addCleanup(probe.close)
        app = self.start_logged(LOCKED | LONG_TONE, args=["--log=json"])
        window = probe.window(app)
        # A key whose tone holds the window's thread for LONG_TONE_MS.
        app.keys("a+", "a-")
        busy_from = time.monotonic()
        # A click on the probe's window; Wine makes it the foreground window from the probe's own thread.
        x, y, w, h = app.geometry(window)
        app.xdotool("mousemove", "--sync", x + w // 2, y + h // 2)
        app.xdotool("click", 1)
        app.focus(window)
        probe.wait_for("foreground Lumitap key probe", timeout=5)
        # Wine's first key after the focus change may come without its press: x first, as above.
        app.keys("x+", "x-")
        wait_until(lambda: [k for k in probe_keys(probe) if k[:2] == ("up", VK_X)], 5, "x at the probe")
        app.keys("Super_L+", "Super_L-")
        wait_until(lambda: [k for k in probe_keys(probe) if k[:2] == ("up", VK_LWIN)], 5, "the Windows key at the probe")
        reached = time.monotonic() - busy_from
        supers = [k for k in probe_keys(probe) if k[1] == VK_LWIN]
        self.assertEqual([(k[0], k[2], k[3]) for k in supers], [("down", 91, 1), ("up", 91, 1)], probe.lines)
        # Within the tone, while the window's thread could not yet know that it was no longer in front.
        print(f"the Windows key reached the probe {reached:.2f} s after the tone began (measured 0.13 s)", flush=True)
        self.assertLess(reached, LONG_TONE_MS / 1000, "the tone was over: the test proves nothing")
        # Not shown here: that Lumitap's window never has that Windows key. Under Wine without a window
        # manager neither the keyboard's focus nor a click makes it the active window again, and the keys its
        # thread takes after losing the foreground reach none of its windows (the log ends at "lost").

    def test_with_a_german_layout_altgr_is_no_left_ctrl_and_a_held_left_ctrl_is(self):
        # Wine takes the Windows layout from the X keyboard's, read as a program starts. Wine 8 gives AltGr
        # (ISO_Level3_Shift on the right Alt key, X key code 108) as a key of its own, virtual-key 228, and
        # makes up no Left Ctrl with it as Windows does: what Lumitap does with a made-up one is in the
        # unit table (altgrpairing_test.cpp). Shown here: no Left Ctrl comes of AltGr, and a real one held
        # with it is kept, in the log and in the map. (steps, whether Left Ctrl is in the log and the map)
        cases = [(["@108+", HOLD_MS, "@108-"], False),
                 (["Control_L+", 50, "@108+", HOLD_MS, "@108-", 50, "Control_L-"], True)]
        display = self.session.screen.env["DISPLAY"]
        subprocess.run(["setxkbmap", "-display", display, "de"], check=True, timeout=20)
        self.addCleanup(subprocess.run, ["setxkbmap", "-display", display, "us"], check=True, timeout=20)
        for steps, left_ctrl in cases:
            with self.subTest(steps=steps):
                app = self.start_logged(LOCKED)
                started = x_releases(app)
                app.keys(*steps)
                app.keys("x+", "x-")
                wait_until(lambda: x_releases(app) == started + 1, 10, "x after the keys in the log")
                events = [(e["event"], e["vk"], e["keycode"]) for e in log_events(app) if e["vk"] != VK_X]
                altgr = [e for e in events if e[2] == 104]
                self.assertEqual([e[0] for e in altgr], ["press", "release"], events)
                ctrl = [e for e in events if e[1] == 17]
                self.assertEqual(ctrl, [("press", 17, 0x1D), ("release", 17, 0x1D)] if left_ctrl else [], events)
                self.assertEqual("Left Ctrl" not in self.end_and_read_map(app), left_ctrl)


if __name__ == "__main__":
    unittest.main()
