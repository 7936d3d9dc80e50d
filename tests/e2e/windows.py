"""The program's other windows as a user reaches them: the context menu, the
settings dialog and the About box, opened from the menu with the keyboard;
and a coarse picture of a window for comparing layouts.

Used by the end-to-end tests and by scripts/demo.sh."""

import struct
import zlib

from harness import wait_until

SETTINGS_CAPTION = "Lumitap Settings"
ABOUT_CAPTION = "About Lumitap"
# Settings shares its access key with Sound Card Audio: the second press selects it.
SETTINGS_KEYS = ("s", "s", "Return")
ABOUT_KEYS = ("a",)


def find_window(app, caption):
    ids = app.xdotool("search", "--onlyvisible", "--name", f"^{caption}$", check=False).split()
    return int(ids[0]) if ids else None


def open_menu(app):
    """Right-clicks the middle of the main window; the id of the menu that opens."""
    app.forget_geometry()
    _, _, w, h = app.geometry()
    app.click(3, w // 2, h // 2)
    menu = app.wait_menu(10)
    app.park_pointer()
    return menu


def open_dialog(app, keys, caption):
    """Chooses a menu item with the keyboard; the id of the dialog it opens, settled."""
    open_menu(app)
    for key in keys:
        app.xdotool("key", key)
    wid = wait_until(lambda: find_window(app, caption), 10, f"the window '{caption}'", interval=0.05)
    app.focus(wid)
    settle(app, wid)
    return wid


def close_dialog(app, wid, caption):
    app.focus(wid)
    app.xdotool("key", "Escape")
    wait_until(lambda: not find_window(app, caption), 10, f"the window '{caption}' to close", interval=0.05)


def grid(app, wid, cell):
    """The window's mean colour in square cells of cell pixels: rows of (r, g, b)."""
    x0, y0, w, h = app.geometry(wid)
    fb = app.fb
    # Byte of each channel within a pixel of the framebuffer.
    channels = [((m & -m).bit_length() - 1) // 8 for m in fb.masks]
    cols, rows = w // cell, h // cell
    sums = [[[0, 0, 0] for _ in range(cols)] for _ in range(rows)]
    for y in range(rows * cell):
        start = fb._offset + (y0 + y) * fb.bytes_per_line + x0 * 4
        line = fb._map[start:start + w * 4]
        row = sums[y // cell]
        for cx in range(cols):
            a, b = cx * cell * 4, (cx + 1) * cell * 4
            for ch in range(3):
                row[cx][ch] += sum(line[a + channels[ch]:b:4])
    area = cell * cell
    return [[tuple(v / area for v in c) for c in r] for r in sums]


def settle(app, wid, timeout=10):
    """Waits until the window has been drawn and stays the same; returns its picture in 8-pixel cells."""
    last = [None]

    def unchanged():
        now = grid(app, wid, 8)
        same = now == last[0]
        last[0] = now
        return now if same else None

    return wait_until(unchanged, timeout, "the window to be drawn", interval=0.1)


def save_png(app, rect, path):
    """Writes a rectangle of the screen (x, y, width, height) to a PNG file, straight from the framebuffer."""
    x0, y0, w, h = rect
    fb = app.fb
    channels = [((m & -m).bit_length() - 1) // 8 for m in fb.masks]
    raw = bytearray()
    for y in range(y0, y0 + h):
        start = fb._offset + y * fb.bytes_per_line + x0 * 4
        line = fb._map[start:start + w * 4]
        row = bytearray(w * 3)
        for ch in range(3):
            row[ch::3] = line[channels[ch]::4]
        raw += b"\0" + row

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def union(*rects):
    left = min(r[0] for r in rects)
    top = min(r[1] for r in rects)
    right = max(r[0] + r[2] for r in rects)
    bottom = max(r[1] + r[3] for r in rects)
    return left, top, right - left, bottom - top
