"""Every window at QT_SCALE_FACTOR=2 is the same window at twice the size:
each is twice as wide and high as at scale 1, and its picture, taken in
cells of 16 pixels, matches the one at scale 1 taken in cells of 8. A
control placed or sized in unscaled pixels moves or shrinks against the rest
and spoils the match; text drawn at the larger size only shifts a few cells
a little."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import windows  # noqa: E402
from harness import FAILURE_SHOTS, Lumitap  # noqa: E402

CELL = 8
# A cell differs when a channel of its mean moves by more than this.
CELL_TOLERANCE = 24
# Share of cells that may differ: text and anti-aliasing; a control off by
# one cell already spoils several times as many.
DIFFERING_CELLS = 0.02
# Without sound, so nothing waits on the audio device.
SETTINGS = {"PCSpeaker": "False", "SoundCard": "False"}


def pictures(scale):
    """{window: (width, height, cells, picture)} of the main window, the menu, the settings dialog and the
    About box; the picture (PNG) is saved only for a failure's report."""
    found = {}
    with Lumitap(SETTINGS, extra_env={"QT_SCALE_FACTOR": str(scale)}) as app:
        cell = CELL * scale

        def take(name, wid):
            _, _, w, h = app.geometry(wid)
            windows.settle(app, wid)
            found[name] = (w, h, windows.grid(app, wid, cell), app.fb.png(app.geometry(wid)))

        take("main window", app.wid)
        take("context menu", windows.open_menu(app))
        app.xdotool("key", "Escape")
        for keys, caption in ((windows.SETTINGS_KEYS, windows.SETTINGS_CAPTION),
                              (windows.ABOUT_KEYS, windows.ABOUT_CAPTION)):
            wid = windows.open_dialog(app, keys, caption)
            take(caption, wid)
            windows.close_dialog(app, wid, caption)
    return found


class HighDpiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.single, cls.double = pictures(1), pictures(2)

    def saved(self, name):
        """Saves the window's pictures at both scales for a failure's report; the folder."""
        os.makedirs(FAILURE_SHOTS, exist_ok=True)
        folder = tempfile.mkdtemp(prefix="high-dpi-", dir=FAILURE_SHOTS)
        for scale, found in ((1, self.single), (2, self.double)):
            with open(os.path.join(folder, f"scale{scale}-{name.replace(' ', '-')}.png"), "wb") as f:
                f.write(found[name][3])
        return folder

    def test_every_window_is_twice_as_large(self):
        for name, (w, h, _, _) in self.single.items():
            with self.subTest(window=name):
                w2, h2, _, _ = self.double[name]
                if abs(w2 - 2 * w) > 1 or abs(h2 - 2 * h) > 1:
                    self.fail(f"{w} x {h} became {w2} x {h2}; see {self.saved(name)}")

    def test_every_window_keeps_its_layout(self):
        for name, (_, _, cells, _) in self.single.items():
            with self.subTest(window=name):
                cells2 = self.double[name][2]
                pairs = [(a, b) for row, row2 in zip(cells, cells2) for a, b in zip(row, row2)]
                differing = [(a, b) for a, b in pairs
                             if max(abs(x - y) for x, y in zip(a, b)) > CELL_TOLERANCE]
                if len(differing) > DIFFERING_CELLS * len(pairs):
                    self.fail(f"{len(differing)} of {len(pairs)} cells differ; see {self.saved(name)}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
