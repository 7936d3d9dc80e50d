"""Where the key map draws each key, found on the screen: the board's keys in key units from
tests/tools/keymapcells, placed by the not-tried keys' fill as drawn. With the key map
tests' one driving code, used under X11 and sway alike."""

import subprocess

from harness import GREEN, RED, tool, wait_until

# The fills the map gives each state (keymap/keyboardview.cpp).
NOT_TRIED = (0xEE, 0xEE, 0xEE)
TRIED = (0x00, 0x55, 0x8C)
HELD = (0xF0, 0xE4, 0x42)
CHATTER = (0xCC, 0x79, 0xA7)
# Space between two caps, in key units.
CAP_GAP = 0.08


def board_keys(board="ansi"):
    """{input event code: (x, y, width, height)} in key units, and the board's (width, height)."""
    out = subprocess.run([tool("keymapcells"), board], capture_output=True, text=True, check=True, timeout=20)
    lines = out.stdout.split("\n")
    size = tuple(float(v) for v in lines[0].split()[1:])
    keys = {}
    for line in lines[1:]:
        if line:
            code, *rect = line.split()
            keys[int(code)] = tuple(float(v) for v in rect)
    return keys, size


class BoardOnScreen:
    """The board in a picture of the map (rows of (r, g, b)) with every key not tried yet."""

    def __init__(self, picture, board="ansi"):
        self.keys, (width, _) = board_keys(board)
        left, right, top = None, None, None
        for y, row in enumerate(picture):
            xs = [x for x, rgb in enumerate(row) if rgb == NOT_TRIED]
            # A row of keys, not a stray pixel of the same grey (a pointer's edge).
            if len(xs) < len(row) // 20:
                continue
            top = y if top is None else top
            left = xs[0] if left is None else min(left, xs[0])
            right = xs[-1] if right is None else max(right, xs[-1])
        if top is None:
            raise AssertionError("no key of the map is drawn as not tried")
        # The fill starts a pixel inside each cap's frame, half a gap inside its cell.
        self.unit = (right - left + 2) / (width - CAP_GAP)
        self.x0 = left - 1 - CAP_GAP / 2 * self.unit
        self.y0 = top - 1 - CAP_GAP / 2 * self.unit

    def sample_point(self, code):
        """A point of the key's cap that shows its fill alone (clear of caption, mark and pattern)."""
        x, y, _, _ = self.keys[code]
        return round(self.x0 + (x + 0.11) * self.unit), round(self.y0 + (y + 0.5) * self.unit)

    def cell(self, code):
        """The key's cell in pixels: (left, top, right, bottom)."""
        x, y, w, h = self.keys[code]
        u = self.unit
        return (round(self.x0 + x * u), round(self.y0 + y * u), round(self.x0 + (x + w) * u),
                round(self.y0 + (y + h) * u))


# Input event codes of the keys the key map tests single out.
A, S, Q, F1, SPACE, CAPS = 30, 31, 16, 59, 57, 58
MAP_CAPTION = "Lumitap Key Map"


class MapDriver:
    """What the key map tests need of a desktop; one class each for X11 and sway. Keys go by input event
    code and are pressed and released on command: the test waits for what it needs while a key is held,
    and no tool holds a key for a time that a busy machine could stretch into auto-repeat.

    press(code), release(code), bounce(code): release and press again at once; gap(ms): keys up that long;
    main_color(rgb): waits for the main window's colour; picture(): the map's pixels as rows of (r, g, b);
    map_pixel((x, y)) in the map; cell_picture(board, code); switch_layout(name); main_has_keys()."""

    def wait_cell(self, board, code, rgb, timeout=10):
        point = board.sample_point(code)
        wait_until(lambda: self.map_pixel(point) == rgb, timeout,
                   f"key {code} to show {rgb} (it shows {self.map_pixel(point)})", interval=0.01)

    def settled_board(self):
        """The board, once the map is drawn and drawn the same twice (the desktop may still size it)."""
        last = [None]

        def settled():
            now = self.picture()
            same = now == last[0] and any(NOT_TRIED in row for row in now)
            last[0] = now
            return now if same else None
        return BoardOnScreen(wait_until(settled, 10, "the key map to be drawn", interval=0.1))


def walk_board(test, driver, board):
    """Every key of the board pressed and released by its code: the main window's colour follows each
    (an error key's display is set to last longer than any wait here), and its cell turns tried."""
    test.assertEqual(len(board.keys), 104)
    for code in board.keys:
        test.assertEqual(driver.map_pixel(board.sample_point(code)), NOT_TRIED, f"key {code}")
    for code in board.keys:
        driver.press(code)
        driver.main_color(GREEN)
        driver.release(code)
        driver.main_color(RED)
        driver.wait_cell(board, code, TRIED)
    test.assertTrue(driver.main_has_keys(), "the main window kept the keys")


def bounce_and_double_tap(test, driver, board):
    """A key up and down again at once is chatter; one up 150 ms is a double tap, which is not."""
    driver.press(S)
    driver.release(S)
    driver.gap(150)
    driver.press(S)
    driver.release(S)
    driver.press(A)
    driver.bounce(A)
    driver.release(A)
    # The whole board is drawn at once: with A's bounce drawn, S's double tap is too.
    driver.wait_cell(board, A, CHATTER)
    test.assertEqual(driver.map_pixel(board.sample_point(S)), TRIED)
    driver.main_color(RED)


def relabel(test, driver, board, layout="fr"):
    """The keyboard's layout switched to one of the ISO board: Q's place gets a new caption, F1 keeps its own."""
    q_before, f1_before = driver.cell_picture(board, Q), driver.cell_picture(board, F1)
    driver.switch_layout(layout)
    wait_until(lambda: driver.cell_picture(board, Q) != q_before, 10, "the key at Q to be relabelled",
               interval=0.1)
    test.assertEqual(driver.cell_picture(board, F1), f1_before, "F1 keeps its caption")


# The rollover test's sets as the map asks for them (core/keymap/rollovertest.cpp), by input event code:
# the home row, the gaming set (W A S D, Left Shift, Space, Left Ctrl), and the sweep of 2 to 10 keys.
HOME_ROW = [30, 31, 32, 33, 36, 37, 38, 39]
GAMING_SET = [17, 30, 31, 32, 42, 57, 29]
SWEEP = [16, 17, 18, 19, 22, 23, 24, 25, 47, 49]
ROLLOVER_SETS = [HOME_ROW, GAMING_SET] + [SWEEP[:n] for n in range(2, len(SWEEP) + 1)]
# Enter moves the test on.
ENTER = 28
# The sweep of 7 keys, where the faulty run drops O and adds G.
FAULTY_SET, DROPPED, ADDED = 7, 24, 34
ROLLOVER_GRADE = "6-key rollover: every set of up to 6 arrived whole; 7 keys: O blocked, G phantom"


def outlined(driver, board, code):
    """Whether the key's cell has the dashed frame of a key to hold along its left edge."""
    picture = driver.cell_picture(board, code)
    return sum(1 for row in picture for rgb in row[:3] if max(rgb) < 60) > 3


def rollover_run(test, driver, board):
    """With the rollover test started: every set held whole and let go, each once the map outlines it, then
    Enter; the sweep of 7 keys held without O and with G, which a keyboard would give as O blocked and G
    phantom; Esc at the end. Keys go one at a time on command, none held for a time."""
    for index, keys in enumerate(ROLLOVER_SETS):
        before = ROLLOVER_SETS[index - 1] if index else []
        new = next(code for code in keys if code not in before)
        wait_until(lambda: outlined(driver, board, new), 10, f"set {index + 1} outlined (key {new})", interval=0.05)
        for code in set(before) - set(keys):
            test.assertFalse(outlined(driver, board, code), f"key {code} of the last set still outlined")
        held = [code for code in keys if index != FAULTY_SET or code != DROPPED]
        if index == FAULTY_SET:
            held.append(ADDED)
        for code in held:
            driver.press(code)
        # Drawn held with the frame around it: the fill is clear of the frame.
        driver.wait_cell(board, held[-1], HELD)
        for code in reversed(held):
            driver.release(code)
        driver.press(ENTER)
        driver.release(ENTER)
    # The last Enter ended the test: no key is outlined any more.
    wait_until(lambda: not outlined(driver, board, SWEEP[0]), 10, "the outline gone at the end", interval=0.05)


def check_rollover_summary(test, summary):
    """The key log's summary gives the grade and the one set that failed."""
    test.assertIn(f"\nRollover test: {ROLLOVER_GRADE}.\n  failed: Sweep, 7 keys (Q W E R U I O): O blocked, "
                  "G phantom\nChatter", summary)
