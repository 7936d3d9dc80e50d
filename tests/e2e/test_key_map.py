#!/usr/bin/env python3
"""The key map under X11: opened with --map beside the main window, which keeps the keyboard; every key
of the ANSI board pressed through XTest by its key code marks its cell while the main window's colour
follows each key; a bounce is chatter and a double tap is not; the report says so; a switched layout
relabels the keys and picks the ISO board, and the map's own menu resets it. Keys held together give the
held-now line and the most at once, auto-repeats aside; bounces of a few ms and double taps of 60 ms give
a suggested chatter threshold between them, in the report and in the --log summary. The rollover test,
started from the map's menu, outlines each set in turn; sets held whole arrive whole, and one held without a
key and with another gives that key blocked and the other phantom, in the report and the summary."""

import json
import math
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import RED, SCREEN, HarnessError, LoggingLumitap, Lumitap, binary, tool, wait_until  # noqa: E402
from keymap_board import (A, ADDED, CAPS, DROPPED, F1, FAULTY_SET, HELD, MAP_CAPTION, NOT_TRIED, Q,  # noqa: E402
                          ROLLOVER_GRADE, TRIED,
                          BoardOnScreen, MapDriver, bounce_and_double_tap, check_rollover_summary, relabel,
                          rollover_run, walk_board)
import windows  # noqa: E402

SAVE_CAPTION = "Save Key Map Report"
# X key codes are the input event codes + 8.
X_OFFSET = 8
# An error key's display (Tab, Pause, Super) at its longest, 2 s: it outlasts every wait for its colour.
SETTINGS = {"PCSpeaker": "False", "TabDuration": "4"}
# Input event codes of more keys, none of them an access key of the map's menu (R, S): held while the
# menu opens, their auto-repeats go to it.
D, F, G, H, J, K, L, F20 = 32, 33, 34, 35, 36, 37, 38, 190
# The chatter test's threshold: over every bounce it sends, also where a busy machine stretches one by
# up to 29 ms, and under its double taps.
CHATTER_MS = 45
# Keys up this long or longer before their next press say nothing about chatter.
CHATTER_WINDOW_MS = 100


def chatter_advice(presses, threshold):
    """What the key map and the key log say of a key's chatter, by their documented rule, from the key's
    presses as the log measured them: (words, suggested threshold or None when none fixes it)."""
    gaps = [p["gap_ms"] for p in presses if p["gap_ms"] is not None]
    bounces = [g for g in gaps if g < threshold]
    deliberate = [g for g in gaps if threshold <= g < CHATTER_WINDOW_MS]
    short = sum(1 for p in presses if p.get("held_ms") is not None and p["held_ms"] < threshold)
    if not bounces:
        text = "no bounce"
    else:
        plural = "bounce" if len(bounces) == 1 else "bounces"
        spread = f"{max(bounces)} ms" if min(bounces) == max(bounces) else f"{min(bounces)} to {max(bounces)} ms"
        text = f"{len(bounces)} {plural}, {spread}"
    if short:
        text += f"; {short} {'press' if short == 1 else 'presses'} held under {threshold} ms"
    if deliberate:
        text += f"; fastest deliberate re-press {min(deliberate)} ms"
    if not bounces:
        return text, None
    # The longest bounce and a quarter more, at least 2 ms, rounded up.
    suggested = max(bounces) + max(2, math.ceil(max(bounces) / 4))
    if deliberate and suggested >= min(deliberate):
        return (text + f"; needs repair, not a threshold: one that catches its bounces ({suggested} ms) would also "
                "swallow its deliberate re-presses"), None
    return text + f"; suggested threshold {suggested} ms", suggested


class MapLumitap(Lumitap, MapDriver):
    def command(self):
        return [*super().command()[:1], "--map", "--log"]

    def xkeys(self, *steps):
        r = subprocess.run([tool("xkeyseq"), *map(str, steps)], env=self.env, capture_output=True, text=True,
                           timeout=60)
        if r.returncode != 0:
            raise HarnessError(f"xkeyseq {' '.join(map(str, steps))} failed: {r.stderr.strip()}")

    # The driver of keymap_board ------------------------------------------------

    def press(self, code):
        self.xkeys(f"@{code + X_OFFSET}+")

    def release(self, code):
        self.xkeys(f"@{code + X_OFFSET}-")

    def bounce(self, code):
        # Released and pressed again in one batch: the X server gives both the same time.
        self.xkeys(f"@{code + X_OFFSET}~")

    def gap(self, ms):
        self.xkeys(ms)

    def main_color(self, rgb):
        self.wait_color(rgb, everywhere=False)

    def main_has_keys(self):
        return int(self.xdotool("getwindowfocus").strip()) == self.wid

    def switch_layout(self, name):
        subprocess.run(["setxkbmap", name], env=self.env, check=True, timeout=20)

    def open_map(self):
        self.map = wait_until(lambda: windows.find_window(self, MAP_CAPTION), 10, "the key map", interval=0.05)
        # Side by side, as a window manager would place them on a larger screen.
        self.xdotool("windowmove", "--sync", self.wid, 0, 0)
        self.forget_geometry()
        self.xdotool("windowmove", "--sync", self.map, 0, self.geometry()[3] + 20)
        windows.settle(self, self.map)
        self.map_rect = self.geometry(self.map)
        return self.map

    def picture(self):
        """The map's pixels: rows of (r, g, b)."""
        x0, y0, w, h = self.map_rect
        fb = self.fb
        channels = [((m & -m).bit_length() - 1) // 8 for m in fb.masks]
        rows = []
        for y in range(y0, y0 + h):
            start = fb._offset + y * fb.bytes_per_line + x0 * 4
            line = fb._map[start:start + w * 4]
            rows.append(list(zip(line[channels[0]::4], line[channels[1]::4], line[channels[2]::4])))
        return rows

    def map_pixel(self, point):
        return self.fb.pixel(self.map_rect[0] + point[0], self.map_rect[1] + point[1])

    def cell_picture(self, board, code):
        left, top, right, bottom = board.cell(code)
        return [row[left:right] for row in self.picture()[top:bottom]]

    def map_menu(self, key, release=()):
        """Right-clicks the map's legend and chooses a menu item by its access key; the keys of release
        (input event codes, held until then) are let go once the menu is open."""
        x, y, w, h = self.map_rect
        self.xdotool("mousemove", "--sync", x + w // 2, y + h - 60)
        self.xdotool("click", 3)
        wait_until(lambda: len(self.visible_windows()) > 2, 10, "the key map's menu", interval=0.05)
        self.park_pointer()
        for code in release:
            self.release(code)
        self.xdotool("key", key)

    def save_report(self, release=(), name="keys.txt"):
        """The report saved from the map's menu into the test's folder: text, or JSON for a name ending in .json."""
        report = os.path.join(self.dir, name)
        self.map_menu("s", release)
        dialog = wait_until(lambda: windows.find_window(self, SAVE_CAPTION), 10, "the save dialog", interval=0.05)
        self.focus(dialog)
        self.xdotool("key", "ctrl+a")
        self.xdotool("type", report)
        self.xdotool("key", "Return")
        wait_until(lambda: os.path.exists(report), 10, "the report")
        with open(report) as f:
            return f.read()


class JsonMapLumitap(LoggingLumitap, MapLumitap):
    """The map with the key log in JSON on standard output, read line by line, and the summary on standard error."""

    def command(self):
        return [binary(), "--map", *self.args]

    def presses(self, code):
        """The key's log records of its own presses (no auto-repeat), each with its hold from its release."""
        records = [r for r in self.records() if r["keycode"] == code + X_OFFSET]
        presses = []
        for r in records:
            if r["event"] == "press" and not r["repeat"]:
                presses.append(dict(r))
            elif r["event"] == "release" and presses and r["held_ms"] is not None:
                presses[-1]["held_ms"] = r["held_ms"]
        return presses


class KeyMapTest(unittest.TestCase):
    def test_every_key_marks_its_cell_and_the_main_window_keeps_the_keys(self):
        with MapLumitap(SETTINGS) as app:
            app.open_map()
            self.assertTrue(app.main_has_keys(), "the main window has the keys")
            board = BoardOnScreen(app.picture())
            self.assertGreater(board.unit, 20)
            walk_board(self, app, board)
            bounce_and_double_tap(self, app, board)
            self.assertTrue(app.main_has_keys())

            # Caps Lock went on with the board: off again for the file name.
            app.press(CAPS)
            app.release(CAPS)
            text = app.save_report()
            self.assertIn("Board: ANSI (104 keys)\n", text)
            self.assertIn("104 of 104 keys tried, 1 chattered, 0 stuck.\n", text)
            self.assertIn("Keys not tried (0): none.\n", text)
            # Released and pressed again in one batch: the X server's clock may tick between the two.
            self.assertRegex(text, r"\n  A: 3 presses, 1 bounce, [01] ms; ")

            app.focus()
            app.close_window()
            app.wait_exit()
            self.assertIn("Keys of the ANSI (104 keys) board never pressed (0): none.", app.output())

    def test_a_switched_layout_relabels_the_keys_and_the_menu_resets_the_map(self):
        with MapLumitap(SETTINGS) as app:
            app.open_map()
            board = BoardOnScreen(app.picture())
            app.press(Q)
            app.release(Q)
            app.wait_cell(board, Q, TRIED)
            app.map_menu("r")
            app.wait_cell(board, Q, NOT_TRIED)
            # The French board has the key left of Z: the map turns ISO, Q's place keeps its cell.
            relabel(self, app, board)
            windows.settle(app, app.map)

            app.close_window()
            app.wait_exit()
            summary = app.output()
            self.assertIn("Keys of the ISO (105 keys) board never pressed (105): Esc, F1,", summary)
            self.assertIn("A, Z, E, R, T, Y, U, I, O, P", summary)

    def test_keys_held_together_give_the_held_now_line_and_the_most_at_once(self):
        with JsonMapLumitap(["--log=json"], SETTINGS) as app:
            app.open_map()
            board = BoardOnScreen(app.picture())
            # A key the board lacks is told by its codes.
            app.press(F20)
            app.release(F20)
            for code in (A, D, F, J, K):
                app.press(code)
                app.wait_cell(board, code, HELD)
            for code in (D, F):
                app.release(code)
                app.wait_cell(board, code, TRIED)
            app.press(L)
            app.wait_cell(board, L, HELD)
            # The desktop repeats the last key pressed: still one key held.
            wait_until(lambda: any(r["repeat"] for r in app.records()), 10, "an auto-repeat of L")
            # Saved from the menu, the report says what the map showed when the menu opened.
            text = app.save_report(release=(A, J, K, L))
            self.assertIn("\nHeld now: 4 keys, most at once: 5.\n", text)
            self.assertRegex(text, r"\nOther keys pressed: F20 \(key code 198, (virtual-key code \d+|no virtual-key "
                                   r"code)\)\.\n")

            app.focus()
            app.close_window()
            app.wait_exit()
            wait_until(lambda: "Suggested chatter threshold" in app.output(), 5, "the summary")
            self.assertIn("\nMost keys held at once: 5.\n", app.output())

    def test_the_rollover_test_grades_the_sets_held_and_names_a_blocked_and_a_phantom_key(self):
        with MapLumitap(SETTINGS) as app:
            app.open_map()
            board = app.settled_board()
            app.map_menu("t")
            app.focus()
            wait_until(app.main_has_keys, 10, "the main window to have the keys again", interval=0.05)
            rollover_run(self, app, board)
            self.assertTrue(app.main_has_keys(), "the main window kept the keys")
            text = app.save_report()
            self.assertIn(f"\nRollover test: {ROLLOVER_GRADE}.\n"
                          "  Home row, 8 keys (A S D F J K L ;): arrived whole\n"
                          "  Gaming set, 7 keys (W A S D Left Shift Space Left Ctrl): arrived whole\n"
                          "  Sweep, 2 keys (Q W): arrived whole\n", text)
            self.assertIn("  Sweep, 6 keys (Q W E R U I): arrived whole\n"
                          "  Sweep, 7 keys (Q W E R U I O): O blocked, G phantom\n"
                          "  Sweep, 8 keys (Q W E R U I O P): arrived whole\n", text)
            self.assertTrue(text.endswith("  Sweep, 10 keys (Q W E R U I O P V N): arrived whole\n"), text)
            # The keys came through XTest: the input extension names its device.
            self.assertIn("\nKeyboard: Virtual core XTEST keyboard\n", text)

            app.focus()
            report = json.loads(app.save_report(name="keys.json"))
            self.assertEqual(report["keyboard"], "Virtual core XTEST keyboard")
            self.assertEqual(report["rollover"]["grade"], ROLLOVER_GRADE)
            faulty = report["rollover"]["sets"][FAULTY_SET]
            self.assertEqual((faulty["name"], faulty["size"], faulty["result"]), ("sweep", 7, "failed"))
            self.assertEqual([k["key"] for k in faulty["blocked"]], [DROPPED])
            self.assertEqual([k["key"] for k in faulty["phantom"]], [ADDED])
            self.assertEqual([s["result"] for s in report["rollover"]["sets"]].count("whole"), 10)
            self.assertEqual(report["most_held_at_once"], 10)

            app.focus()
            app.close_window()
            app.wait_exit()
            check_rollover_summary(self, app.output())

    def test_bounces_and_double_taps_give_a_threshold_between_them(self):
        # A bounce on release: up for a few ms, down for 2 ms, up again.
        bounces = {G: 3, H: 8, L: 15}
        captions = {G: "G", H: "H", J: "J", L: "L"}

        def bounce(code, gap):
            key = f"@{code + X_OFFSET}"
            app.xkeys(CHATTER_WINDOW_MS, f"{key}+", 50, f"{key}-", gap, f"{key}+", 2, f"{key}-")

        def presses_logged():
            return sum(1 for r in app.records() if not r["repeat"] and r["event"] == "press")

        with JsonMapLumitap(["--log=json", "--chatter-ms", str(CHATTER_MS)], SETTINGS) as app:
            app.open_map()
            for code, gap in bounces.items():
                bounce(code, gap)
            # Deliberate double taps, 60 ms apart, of the same keys and one more.
            for code in captions:
                key = f"@{code + X_OFFSET}"
                app.xkeys(CHATTER_WINDOW_MS, f"{key}+", 50, f"{key}-", 60, f"{key}+", 50, f"{key}-")
            sent = 2 * len(bounces) + 2 * len(captions)
            wait_until(lambda: presses_logged() >= sent, 10, f"{sent} presses in the log")
            for code, gap in bounces.items():
                measured = app.presses(code)[1]["gap_ms"]
                if measured >= CHATTER_MS:
                    print(f"retry: the {gap} ms bounce of key {code} came {measured} ms after its release on this "
                          "busy machine; sent once more", flush=True)
                    bounce(code, gap)
                    sent += 2
            wait_until(lambda: presses_logged() >= sent, 10, f"{sent} presses in the log")
            report = app.save_report()
            app.focus()
            app.close_window()
            app.wait_exit()
            wait_until(lambda: "Suggested chatter threshold" in app.output(), 5, "the summary")
            summary = app.output()

            suggestions = []
            for code, caption in captions.items():
                presses = app.presses(code)
                words, suggested = chatter_advice(presses, CHATTER_MS)
                if code in bounces:
                    self.assertIn(f"\n  {caption}: {len(presses)} presses, {words}\n", report)
                    self.assertIn(f" (keycode {code + X_OFFSET}): {words}\n", summary)
                    self.assertIsNotNone(suggested, words)
                    suggestions.append(suggested)
                else:
                    self.assertNotIn(f"\n  {caption}: ", report.split("Keys stuck now")[0])
            keyboard = max(suggestions)
            self.assertGreater(keyboard, 15, "the longest bounce is caught")
            self.assertLess(keyboard, 60, "no double tap is swallowed")
            advice = f"Suggested chatter threshold for this keyboard: {keyboard} ms, the largest any key needs.\n"
            self.assertIn("\n" + advice, report)
            self.assertTrue(summary.endswith(advice), summary)


    def test_the_map_opens_beside_the_main_window_never_over_it(self):
        # Opened at start, and from the menu over a main window in the middle of a screen too small to hold the
        # map beside it at its full size.
        for how in ("--map", "menu"):
            with self.subTest(how=how), (MapLumitap(SETTINGS) if how == "--map" else Lumitap(SETTINGS)) as app:
                if how == "menu":
                    windows.open_menu(app)
                    app.tap("m")
                found = wait_until(lambda: windows.find_window(app, MAP_CAPTION), 10, "the key map", interval=0.05)
                windows.settle(app, found)
                (x, y, w, h), (mx, my, mw, mh) = app.geometry(), app.geometry(found)
                overlap = min(x + w, mx + mw) > max(x, mx) and min(y + h, my + mh) > max(y, my)
                self.assertFalse(overlap, f"the map {(mx, my, mw, mh)} lies over the main window {(x, y, w, h)}")
                self.assertTrue(mx >= 0 and my >= 0 and mx + mw <= SCREEN[0] and my + mh <= SCREEN[1],
                                f"the map {(mx, my, mw, mh)} is not within the screen {SCREEN}")


if __name__ == "__main__":
    unittest.main()
