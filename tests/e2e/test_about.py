"""The About box in the real program: the About item's sound, the box itself, and its
System Info button with and without a system-information program on the PATH."""

import os
import shutil
import stat
import tempfile
import unittest

import audio_analysis as aa
from harness import Lumitap, wait_until

SHOTS = "/tmp/lumitap-shots"
SOUNDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "sounds")
BLACK = (0, 0, 0)
RED = (255, 0, 0)
ALL_AUDIO_OFF = {"PCSpeaker": "False", "SoundCard": "False"}
# The programs the host's registry stand-in looks for.
SYSTEM_INFORMATION_PROGRAMS = ("hardinfo2", "hardinfo", "kinfocenter", "cpu-x")
# Pixels of the box at 96 DPI: the usage paragraph and the System Info button.
PARAGRAPH = (17, 175, 264, 71)
ICON = (16, 16, 32, 32)
SYSINFO_BUTTON_CENTRE = (284 + 41, 205 + 11)


def tools_only_path(folder, extra=()):
    """A PATH that holds the X tools the harness runs and nothing else, plus extra folders."""
    bin_dir = os.path.join(folder, "tools")
    os.makedirs(bin_dir, exist_ok=True)
    for name in ("xdotool", "import"):
        os.symlink(shutil.which(name), os.path.join(bin_dir, name))
    return os.pathsep.join([*extra, bin_dir])


class AboutBox:
    def __init__(self, app):
        self.app = app

    def open(self):
        """Opens the About box from the context menu; returns its window id."""
        app = self.app
        before = set(app.visible_windows())
        _, _, w, h = app.geometry()
        app.click(3, w // 2, h // 2)
        wait_until(lambda: set(app.visible_windows()) - before, 10, "the context menu")
        app.xdotool("key", "a")
        self.wid = wait_until(lambda: self.find("About Lumitap"), 10, "the About box")
        app.focus(self.wid)
        return self.wid

    def find(self, caption):
        ids = self.app.xdotool("search", "--onlyvisible", "--name", f"^{caption}$", check=False).split()
        return int(ids[0]) if ids else None

    def region(self, rect):
        """The pixels of a rectangle of the box, as read from the screen."""
        x0, y0, _, _ = self.app.geometry(self.wid)
        x, y, w, h = rect
        return [self.app.fb.pixel(x0 + i, y0 + j) for j in range(y, y + h) for i in range(x, x + w)]

    def click_system_info(self):
        x0, y0, _, _ = self.app.geometry(self.wid)
        self.app.xdotool("mousemove", "--sync", x0 + SYSINFO_BUTTON_CENTRE[0], y0 + SYSINFO_BUTTON_CENTRE[1])
        self.app.xdotool("click", 1)

    def close(self):
        self.app.focus(self.wid)
        self.app.xdotool("key", "Escape")
        wait_until(lambda: not self.find("About Lumitap"), 10, "the About box to close")


class AboutTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="lumitap-about-")
        os.makedirs(SHOTS, exist_ok=True)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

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
            app.screenshot(os.path.join(SHOTS, "about.png"), about.wid)
            black_blue = about.region(PARAGRAPH)
            about.close()

            # Each opening reads the colours again.
            app.write_settings({**ALL_AUDIO_OFF, "NormalColor": "255", "HighColor": "65280"})
            about.open()
            app.park_pointer()
            wait_until(lambda: (drawn := about.region(PARAGRAPH)) != black_blue and len(set(drawn)) > 1, 10,
                       "the paragraph to name other colours")
            app.screenshot(os.path.join(SHOTS, "about-red-green.png"), about.wid)
            about.close()
            self.assertEqual(len(app.wait_tones(2, timeout=10, min_gap_ms=30)), 2, "the About sound at each opening")

    def test_system_info_without_a_program_says_it_is_unavailable(self):
        path = tools_only_path(self.dir)
        for name in SYSTEM_INFORMATION_PROGRAMS:
            self.assertIsNone(shutil.which(name, path=path))
        with Lumitap(ALL_AUDIO_OFF, extra_env={"PATH": path}) as app:
            about = AboutBox(app)
            about.open()
            about.click_system_info()
            message = wait_until(lambda: about.find("Lumitap"), 10, "the message box")
            app.screenshot(os.path.join(SHOTS, "about-sysinfo-unavailable.png"), message)
            app.focus(message)
            app.xdotool("key", "Return")
            wait_until(lambda: not about.find("Lumitap"), 10, "the message box to close")
            self.assertTrue(about.find("About Lumitap"), "the box stays open")
            about.close()

    def test_system_info_starts_the_program_found_on_the_path(self):
        programs = os.path.join(self.dir, "programs")
        os.makedirs(programs)
        marker = os.path.join(self.dir, "started")
        stand_in = os.path.join(programs, "hardinfo")
        with open(stand_in, "w") as f:
            f.write(f"#!/bin/sh\necho \"$0\" > '{marker}'\n")
        os.chmod(stand_in, os.stat(stand_in).st_mode | stat.S_IXUSR)

        with Lumitap(ALL_AUDIO_OFF, extra_env={"PATH": tools_only_path(self.dir, [programs])}) as app:
            about = AboutBox(app)
            about.open()
            about.click_system_info()
            wait_until(lambda: os.path.exists(marker) and os.path.getsize(marker) > 0, 10, "the stand-in to start")
            with open(marker) as f:
                self.assertEqual(f.read().strip(), stand_in, "started by its full path")
            self.assertIsNone(about.find("Lumitap"), "no message")
            self.assertTrue(about.find("About Lumitap"), "the box stays open")
            about.close()


if __name__ == "__main__":
    unittest.main()
