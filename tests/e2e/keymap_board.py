"""Where the key map draws each key, found on the screen: the board's keys in key units from
tests/tools/keymapcells, placed by the not-tried keys' fill as drawn. Used by the key map tests
under X11 and sway."""

import subprocess

from harness import tool

# The fills the map gives each state (keymap/keyboardview.cpp).
NOT_TRIED = (0xEE, 0xEE, 0xEE)
TRIED = (0x00, 0x55, 0x8C)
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
