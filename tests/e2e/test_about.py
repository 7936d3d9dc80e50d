"""The About box in the real program: the About item's sound, the box itself, and its
System Info button with and without a system-information program on the PATH."""

import os
import shutil
import stat
import tempfile
import time
import unittest

import audio_analysis as aa
import windows
from harness import Lumitap, wait_until

SOUNDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "sounds")
BLACK = (0, 0, 0)
ALL_AUDIO_OFF = {"PCSpeaker": "False", "SoundCard": "False"}
# The programs the host's registry stand-in looks for.
SYSTEM_INFORMATION_PROGRAMS = ("hardinfo2", "hardinfo", "kinfocenter", "cpu-x")
# Pixels of the box at 96 DPI: the usage paragraph and the System Info button.
PARAGRAPH = (17, 175, 264, 71)
ICON = (16, 16, 32, 32)
SYSINFO_BUTTON_CENTRE = (284 + 41, 205 + 11)
# Lines of the box's text field, which the box lets a user select and copy.
HELP_LINES = ("What's New:", "* Tab, Windows key, and Pause error correction", "Known problems:",
              "* Print Screen key: The color doesn't change and the sound doesn't play.")


def tools_only_path(folder, extra=()):
    """A PATH that holds the X tool the harness runs and nothing else, plus extra folders."""
    bin_dir = os.path.join(folder, "tools")
    os.makedirs(bin_dir, exist_ok=True)
    for name in ("xdotool",):
        os.symlink(shutil.which(name), os.path.join(bin_dir, name))
    return os.pathsep.join([*extra, bin_dir])


class AboutBox:
    def __init__(self, app):
        self.app = app

    def open(self):
        """Opens the About box from the context menu; returns its window id."""
        self.wid = windows.open_about(self.app)
        return self.wid

    def region(self, rect):
        """The pixels of a rectangle of the box, as read from the screen at one moment."""
        return self.app.grab(self.wid, rect).pixels()

    def click_system_info(self):
        """Clicks System Info...; returns when the click was sent."""
        x0, y0, _, _ = self.app.geometry(self.wid)
        self.app.xdotool("mousemove", "--sync", x0 + SYSINFO_BUTTON_CENTRE[0], y0 + SYSINFO_BUTTON_CENTRE[1])
        self.app.xdotool("click", 1)
        return time.monotonic()

    def text(self):
        """The text field's text, selected and copied as a user would."""
        return windows.copied_text(self.app, self.wid, ("Tab", "Tab", "ctrl+a", "ctrl+c"))

    def message(self, clicked):
        """Waits for the program's message box and closes it; the seconds it took to show after the click."""
        box = self.app.wait_window(windows.MESSAGE_CAPTION)
        took = time.monotonic() - clicked
        self.app.focus(box)
        self.app.xdotool("key", "Return")
        self.app.wait_window_closed(windows.MESSAGE_CAPTION)
        return took

    def close(self):
        windows.close_dialog(self.app, self.wid, windows.ABOUT_CAPTION)


class AboutTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="lumitap-about-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def test_about_item_plays_the_about_sound_and_opens_the_box_with_the_current_colours(self):
        with Lumitap({**ALL_AUDIO_OFF, "NormalColor": "0", "HighColor": "16711680"}) as app:
            app.wait_color(BLACK)
            about = AboutBox(app)
            about.open()

            # Sound 999, though all key audio is off.
            values, rate = aa.read_wav(os.path.join(SOUNDS, "999.wav"))
            (own,) = aa.segments(values, rate, min_gap_ms=30)
            (played, hertz), = app.wait_tones(1, timeout=10, min_gap_ms=30)
            self.assertAlmostEqual(played.length_ms, own.length_ms, delta=1.5)
            self.assertAlmostEqual(hertz, aa.zero_crossing_frequency(values, rate, own.start, own.end), delta=20)

            x, y, w, h = app.geometry(about.wid)
            self.assertEqual((x + w // 2, y + h // 2), (512, 384), "centred on the screen")
            self.assertEqual((w, h), (382, 246))
            app.park_pointer()
            wait_until(lambda: len(set(about.region(PARAGRAPH))) > 1, 10, "the usage paragraph to be drawn")
            self.assertGreater(len(set(about.region(ICON))), 2, "the program's icon is shown")
            black_blue = about.region(PARAGRAPH)
            text = about.text()
            for line in HELP_LINES:
                self.assertIn(line + "\n", text + "\n")
            about.close()

            # Each opening reads the colours again.
            app.write_settings({**ALL_AUDIO_OFF, "NormalColor": "255", "HighColor": "65280"})
            about.open()
            app.park_pointer()
            wait_until(lambda: (drawn := about.region(PARAGRAPH)) != black_blue and len(set(drawn)) > 1, 10,
                       "the paragraph to name other colours")
            about.close()
            self.assertEqual(len(app.wait_tones(2, timeout=10, min_gap_ms=30)), 2, "the About sound at each opening")

    def test_system_info_says_it_is_unavailable_until_a_program_is_found_which_it_then_starts(self):
        programs = os.path.join(self.dir, "programs")
        os.makedirs(programs)
        path = tools_only_path(self.dir, [programs])
        for name in SYSTEM_INFORMATION_PROGRAMS:
            self.assertIsNone(shutil.which(name, path=path))
        with Lumitap(ALL_AUDIO_OFF, extra_env={"PATH": path}) as app:
            about = AboutBox(app)
            about.open()
            # Without a program: the message, and the box stays open.
            took = about.message(about.click_system_info())
            self.assertTrue(app.find_window(windows.ABOUT_CAPTION), "the box stays open")

            # A program put on the PATH meanwhile is started by its full path, and nothing is said.
            marker = os.path.join(self.dir, "started")
            stand_in = os.path.join(programs, "hardinfo")
            with open(stand_in, "w") as f:
                f.write(f"#!/bin/sh\necho \"$0\" > '{marker}'\n")
            os.chmod(stand_in, os.stat(stand_in).st_mode | stat.S_IXUSR)
            about.click_system_info()
            wait_until(lambda: os.path.exists(marker) and os.path.getsize(marker) > 0, 10, "the stand-in to start")
            with open(marker) as f:
                self.assertEqual(f.read().strip(), stand_in, "started by its full path")
            # Three times as long as the message took to show in this run: it would have shown by now.
            app.assert_no_window(windows.MESSAGE_CAPTION, min(3 * took + 0.5, 15))
            self.assertTrue(app.find_window(windows.ABOUT_CAPTION), "the box stays open")
            about.close()


if __name__ == "__main__":
    unittest.main()
