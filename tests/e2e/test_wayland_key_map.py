#!/usr/bin/env python3
"""The key map as a native Wayland client under sway: opened with --map, the main window keeps the
keyboard; every key of the ANSI board sent by its code from a keyboard with a real layout marks its cell
while the main window's colour follows each key; a bounce is chatter and a double tap is not; the
keyboard's new layout relabels the keys and picks the ISO board; clicked, the map passes its keys to the
main window and the shortcut lock holds for it; the summary at exit agrees."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import GREEN, RED, HarnessError, tool, wait_until  # noqa: E402
from keymap_board import CHATTER, NOT_TRIED, TRIED, BoardOnScreen  # noqa: E402
from sway import Sway, WaylandLumitap  # noqa: E402

MAP_CAPTION = "Lumitap Key Map"
A, S, Q, F1, SPACE = 30, 31, 16, 59, 57


class Keyboard:
    """tests/tools/wlkeys: a keyboard on the seat with a real layout, keys by input event code."""

    def __init__(self, sway, layout="us"):
        self.proc = subprocess.Popen([tool("wlkeys"), layout], env=sway.env(), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self._expect("ready")

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        self._expect("ok")

    def _expect(self, word):
        line = self.proc.stdout.readline().strip()
        if line != word:
            raise HarnessError(f"wlkeys said '{line}', not '{word}': {self.proc.stderr.read()}")

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(10)


def grab(sway, rect):
    """A rectangle of the screen (x, y, w, h) as rows of (r, g, b)."""
    x, y, w, h = rect
    r = subprocess.run(["grim", "-t", "ppm", "-g", f"{x},{y} {w}x{h}", "-"], env=sway.env(), capture_output=True,
                       timeout=20, check=True)
    # P6 header: magic, width, height, maximum, then the pixels.
    data = r.stdout
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    pixels = data[at + 1:]
    width, height = int(fields[1]), int(fields[2])
    return [[tuple(pixels[(row * width + col) * 3:(row * width + col) * 3 + 3]) for col in range(width)]
            for row in range(height)]


class WaylandKeyMapTest(unittest.TestCase):
    def test_every_key_marks_its_cell_and_a_new_layout_relabels_them(self):
        with Sway() as sway:
            keyboard = Keyboard(sway)
            try:
                # A first key makes this the seat's keyboard, whose keymap the program then gets.
                keyboard.send(f"{F1}+ 20 {F1}-")
                with WaylandLumitap(sway, {"PCSpeaker": "False"}, args=["--map", "--log"]) as app:
                    self.check_map(sway, keyboard, app)
            finally:
                keyboard.close()

    def check_map(self, sway, keyboard, app):
        # The main window, shown last, has the keys (wait_focused); the map is beside it.
        place = wait_until(lambda: app.window(MAP_CAPTION), 10, "the key map")["rect"]
        last = [None]

        def settled():
            # Drawn, and drawn the same twice: sway may still be giving the window its size.
            now = grab(sway, place)
            same = now == last[0] and any(NOT_TRIED in row for row in now)
            last[0] = now
            return now if same else None
        picture = wait_until(settled, 10, "the key map to be drawn", interval=0.1)
        board = BoardOnScreen(picture)
        self.assertEqual(len(board.keys), 104)

        def cell(code):
            x, y = board.sample_point(code)
            return sway.pixel(place[0] + x, place[1] + y)

        def wait_cell(code, rgb):
            wait_until(lambda: cell(code) == rgb, 5, f"key {code} to show {rgb}", interval=0.01)

        for code in board.keys:
            keyboard.send(f"{code}+")
            app.wait_color(GREEN)
            keyboard.send(f"{code}-")
            # Tab, Pause and Super stay shown for the error-key time.
            app.wait_color(RED)
            wait_cell(code, TRIED)
        self.assertTrue(app.window()["focused"], "the main window kept the keys")

        keyboard.send(f"{S}+ 40 {S}- 150 {S}+ 40 {S}-")
        keyboard.send(f"{A}+ 40 {A}- 5 {A}+ 40 {A}-")
        # The whole board is drawn at once: with A's bounce drawn, S's double tap is too.
        wait_cell(A, CHATTER)
        self.assertEqual(cell(S), TRIED)

        def cell_picture(code):
            left, top, right, bottom = board.cell(code)
            return grab(sway, (place[0] + left, place[1] + top, right - left, bottom - top))

        q_before, f1_before = cell_picture(Q), cell_picture(F1)
        keyboard.send("layout fr")
        wait_until(lambda: cell_picture(Q) != q_before, 10, "the key at Q to be relabelled", interval=0.1)
        self.assertEqual(cell_picture(F1), f1_before, "F1 keeps its caption")

        # Given the keyboard by a click, the map passes keys to the main window and the lock holds for it.
        sway.click(1, place[0] + place[2] // 2, place[1] + 10)
        wait_until(lambda: app.window(MAP_CAPTION)["focused"], 10, "the map to have the keyboard", interval=0.05)
        keyboard.send(f"{SPACE}+")
        app.wait_color(GREEN)
        keyboard.send(f"{SPACE}-")
        app.wait_color(RED)
        # As the lock's own tests send it.
        sway.keys("-M", "logo", "-k", "Return", "-m", "logo")
        sway.settle()
        self.assertFalse(sway.fired("super-return"), "Super+Return reached the desktop from the map")

        app.close()
        summary = app.output()
        self.assertIn("Keys of the ISO (105 keys) board never pressed (1): <.", summary)
        self.assertIn("Chatter (pressed again under 30 ms after its release):\n  a (keycode 38): 1 time", summary)


if __name__ == "__main__":
    unittest.main()
