"""The program's other windows as a user reaches them: the context menu, the
settings dialog and the About box, opened from the menu with the keyboard;
a coarse picture of a window for comparing layouts; the text a window copies
to the clipboard.

Used by the end-to-end tests and by scripts/demo.sh."""

import subprocess

from harness import HarnessError, require, wait_until

SETTINGS_CAPTION = "Lumitap Settings"
ABOUT_CAPTION = "About Lumitap"
MESSAGE_CAPTION = "Lumitap"  # of the program's message boxes
# PC Speaker Audio, Sound Card Audio, (separator), Key Map, Settings: "S" names two items, so the arrows choose.
SETTINGS_KEYS = ("Down", "Down", "Down", "Down", "Return")
ABOUT_KEYS = ("a",)


def find_window(app, caption):
    """The id of a visible window of that title, or None."""
    return app.find_window(caption)


def open_menu(app, at=None):
    """Right-clicks the main window (its middle, or at=(x, y)); the id of the menu that opens."""
    app.forget_geometry()
    _, _, w, h = app.geometry()
    app.click(3, *(at or (w // 2, h // 2)))
    menu = app.wait_menu(10)
    app.park_pointer()
    return menu


def open_dialog(app, keys, caption, at=None):
    """Chooses a menu item with the keyboard; the id of the dialog it opens, drawn and focused."""
    open_menu(app, at)
    app.xdotool("key", *keys)
    wid = app.wait_window(caption)
    app.focus(wid)
    settle(app, wid)
    return wid


def open_settings(app, at=None):
    """The settings dialog, opened from the context menu; its id."""
    return open_dialog(app, SETTINGS_KEYS, SETTINGS_CAPTION, at)


def open_about(app, at=None):
    """The About box, opened from the context menu; its id."""
    return open_dialog(app, ABOUT_KEYS, ABOUT_CAPTION, at)


def close_dialog(app, wid, caption):
    app.focus(wid)
    app.xdotool("key", "Escape")
    app.wait_window_closed(caption)


def grid(app, wid, cell):
    """The window's mean colour in square cells of cell pixels: rows of (r, g, b), from one grab."""
    rows = app.grab(wid).screen.rows()
    w = len(rows[0][0]) if rows else 0
    cols, nrows = w // cell, len(rows) // cell
    sums = [[[0, 0, 0] for _ in range(cols)] for _ in range(nrows)]
    for y in range(nrows * cell):
        row = sums[y // cell]
        channels = rows[y]
        for cx in range(cols):
            a, b = cx * cell, (cx + 1) * cell
            for ch in range(3):
                row[cx][ch] += sum(channels[ch][a:b])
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
    with open(path, "wb") as f:
        f.write(app.fb.png(rect))


def clipboard(app):
    """The text on the display's clipboard, read as another program would paste it (xclip)."""
    require("xclip")
    done = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=app.env, capture_output=True, text=True,
                          timeout=20)
    if done.returncode != 0:
        raise HarnessError(f"the clipboard could not be read: {done.stderr.strip()}")
    return done.stdout


def copied_text(app, wid, keys=("ctrl+c",)):
    """Copies with the window's own keys (Ctrl+C copies a message box's text) and returns what it put on the
    clipboard; the clipboard is emptied of an earlier copy first by waiting for a new one."""
    before = _clipboard_or_none(app)
    app.focus(wid)
    app.xdotool("key", *keys)
    return wait_until(lambda: (text := _clipboard_or_none(app)) is not None and text != before and text, 10,
                      "the window to copy its text", interval=0.1)


def _clipboard_or_none(app):
    try:
        return clipboard(app)
    except HarnessError:
        return None


def union(*rects):
    left = min(r[0] for r in rects)
    top = min(r[1] for r in rects)
    right = max(r[0] + r[2] for r in rects)
    bottom = max(r[1] + r[3] for r in rects)
    return left, top, right - left, bottom - top
