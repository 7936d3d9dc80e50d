#!/usr/bin/env python3
"""The key map as a native Wayland client under sway: opened with --map, the main window keeps the
keyboard; every key of the ANSI board sent by its code from a keyboard with a real layout marks its cell
while the main window's colour follows each key; a bounce is chatter and a double tap is not; the
keyboard's new layout relabels the keys and picks the ISO board; clicked, the map passes its keys to the
main window and the shortcut lock holds for it; the summary at exit agrees. The rollover test, started from
the map's menu, outlines each set in turn; one set held without a key and with another gives that key blocked
and the other phantom, and the summary grades the run by it."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import GREEN, RED, wait_until  # noqa: E402
from keymap_board import (MAP_CAPTION, SPACE, MapDriver, bounce_and_double_tap, check_rollover_summary,  # noqa: E402
                          relabel, rollover_run, walk_board)
from sway import Sway, WaylandLumitap  # noqa: E402

# An error key's display (Tab, Pause, Super) at its longest, 2 s: it outlasts every wait for its colour.
SETTINGS = {"PCSpeaker": "False", "TabDuration": "4"}
# The map menu's access key of Rollover Test..., by input event code.
T = 20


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


class SwayMap(MapDriver):
    """The key map driver on sway, keys through the session's keyboard (tests/tools/wlkeys)."""

    def __init__(self, sway, app):
        self.sway, self.app, self.keyboard = sway, app, sway.keyboard
        self.place = wait_until(lambda: app.window(MAP_CAPTION), 10, "the key map")["rect"]

    def press(self, code):
        self.keyboard.send(f"{code}+")

    def release(self, code):
        self.keyboard.send(f"{code}-")

    def bounce(self, code):
        self.keyboard.send(f"{code}~")

    def gap(self, ms):
        self.keyboard.send(ms)

    def main_color(self, rgb):
        self.app.wait_color(rgb)

    def main_has_keys(self):
        return self.app.window()["focused"]

    def switch_layout(self, name):
        self.keyboard.layout(name)

    def picture(self):
        return grab(self.sway, self.place)

    def map_pixel(self, point):
        return self.sway.pixel(self.place[0] + point[0], self.place[1] + point[1])

    def cell_picture(self, board, code):
        left, top, right, bottom = board.cell(code)
        return grab(self.sway, (self.place[0] + left, self.place[1] + top, right - left, bottom - top))


class WaylandKeyMapTest(unittest.TestCase):
    def test_every_key_marks_its_cell_and_a_new_layout_relabels_them(self):
        with Sway() as sway, WaylandLumitap(sway, SETTINGS, args=["--map", "--log"]) as app:
            # The main window, shown last, has the keys (wait_focused); the map is beside it.
            driver = SwayMap(sway, app)
            board = driver.settled_board()
            walk_board(self, driver, board)
            bounce_and_double_tap(self, driver, board)
            relabel(self, driver, board)

            # Given the keyboard by a click, the map passes keys to the main window and the lock holds for it.
            place = driver.place
            sway.click(1, place[0] + place[2] // 2, place[1] + 10)
            wait_until(lambda: app.window(MAP_CAPTION)["focused"], 10, "the map to have the keyboard", interval=0.05)
            driver.press(SPACE)
            app.wait_color(GREEN)
            driver.release(SPACE)
            app.wait_color(RED)
            # As the lock's own tests send it.
            sway.keys("-M", "logo", "-k", "Return", "-m", "logo")
            sway.settle()
            self.assertFalse(sway.fired("super-return"), "Super+Return reached the desktop from the map")

            app.close()
            summary = app.output()
            self.assertIn("Keys of the ISO (105 keys) board never pressed (1): <.", summary)
            self.assertIn("Chatter (pressed again under 30 ms after its release):\n  a (keycode 38): 1 bounce, ",
                          summary)

    def test_the_rollover_test_grades_the_sets_held_and_names_a_blocked_and_a_phantom_key(self):
        with Sway() as sway, WaylandLumitap(sway, SETTINGS, args=["--map", "--log"]) as app:
            driver = SwayMap(sway, app)
            board = driver.settled_board()
            # The map's menu, right-clicked above the board, is drawn where the pointer is.
            x, y = driver.place[0] + driver.place[2] // 2, driver.place[1] + 10
            under_menu = (x + 2, y + 2, 80, 40)
            before = grab(sway, under_menu)
            sway.click(3, x, y)
            wait_until(lambda: grab(sway, under_menu) != before, 10, "the key map's menu", interval=0.05)
            driver.press(T)
            driver.release(T)
            rollover_run(self, driver, board)
            app.close()
            check_rollover_summary(self, app.output())


if __name__ == "__main__":
    unittest.main()
