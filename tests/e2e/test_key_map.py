#!/usr/bin/env python3
"""The key map under X11: opened with --map beside the main window, which keeps the keyboard; every key
of the ANSI board pressed through XTest by its key code marks its cell while the main window's colour
follows each key; a bounce is chatter and a double tap is not; the report says so; a switched layout
relabels the keys and picks the ISO board, and the map's own menu resets it."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import RED, HarnessError, Lumitap, tool, wait_until  # noqa: E402
from keymap_board import (A, CAPS, F1, MAP_CAPTION, NOT_TRIED, Q, TRIED, BoardOnScreen, MapDriver,  # noqa: E402
                          bounce_and_double_tap, relabel, walk_board)
import windows  # noqa: E402

SAVE_CAPTION = "Save Key Map Report"
# X key codes are the input event codes + 8.
X_OFFSET = 8
# An error key's display (Tab, Pause, Super) at its longest, 2 s: it outlasts every wait for its colour.
SETTINGS = {"PCSpeaker": "False", "TabDuration": "4"}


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

    def map_menu(self, key):
        """Right-clicks the map's legend and chooses a menu item by its access key."""
        x, y, w, h = self.map_rect
        self.xdotool("mousemove", "--sync", x + w // 2, y + h - 60)
        self.xdotool("click", 3)
        wait_until(lambda: len(self.visible_windows()) > 2, 10, "the key map's menu", interval=0.05)
        self.park_pointer()
        self.xdotool("key", key)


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
            report = os.path.join(app.dir, "keys.txt")
            app.map_menu("s")
            dialog = wait_until(lambda: windows.find_window(app, SAVE_CAPTION), 10, "the save dialog", interval=0.05)
            app.focus(dialog)
            app.xdotool("key", "ctrl+a")
            app.xdotool("type", report)
            app.xdotool("key", "Return")
            wait_until(lambda: os.path.exists(report), 10, "the report")
            with open(report) as f:
                text = f.read()
            self.assertIn("Board: ANSI (104 keys)\n", text)
            self.assertIn("104 of 104 keys tried, 1 chattered, 0 stuck.\n", text)
            self.assertIn("Keys not tried (0): none.\n", text)
            self.assertIn("\n  A: 3 presses, 1 bounce, 0 ms; ", text)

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


if __name__ == "__main__":
    unittest.main()
