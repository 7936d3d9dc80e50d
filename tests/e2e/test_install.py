"""Installs the build into a temporary prefix and checks that a desktop finds
everything in its standard place: the program, its desktop entry, its icon in
the hicolor theme and its AppStream metainfo, each valid for the tools that
desktops and software centres use."""

import configparser
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

APP_ID = "org.lumitap.Lumitap"
BITMAP_SIZES = (16, 32, 48, 128)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG image")
    return struct.unpack(">II", head[16:24])


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="lumitap-install.")
        build = os.path.dirname(harness.binary())
        result = subprocess.run(["cmake", "--install", build, "--prefix", cls.prefix],
                                capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            raise AssertionError(f"cmake --install failed:\n{result.stdout}{result.stderr}")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def validate(self, *command):
        result = subprocess.run(list(command), capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, f"{' '.join(command)}:\n{result.stdout}{result.stderr}")
        return result.stdout + result.stderr

    def test_the_program_is_installed_and_runs_from_the_prefix(self):
        program = self.path("bin", "lumitap")
        self.assertTrue(os.access(program, os.X_OK), program)
        saved = dict(os.environ)
        os.environ["LUMITAP_BIN"] = program
        try:
            with harness.Lumitap() as app:
                app.wait_color(harness.RED)
                # The class that the desktop entry's StartupWMClass names.
                wm_class = subprocess.run(["xprop", "-id", str(app.wid), "WM_CLASS"], env=app.env,
                                          capture_output=True, text=True, timeout=20).stdout
                self.assertEqual(wm_class.split("=", 1)[1].split(",")[-1].strip(), '"Lumitap"', wm_class)
        finally:
            os.environ.clear()
            os.environ.update(saved)

    def test_the_desktop_entry_is_valid_and_names_the_program_and_icon(self):
        entry = self.path("share", "applications", f"{APP_ID}.desktop")
        output = self.validate("desktop-file-validate", entry)
        self.assertNotIn("warning", output.lower())
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(entry)
        section = parser["Desktop Entry"]
        self.assertEqual(section["Exec"].split()[0], "lumitap")
        self.assertEqual(section["Icon"], APP_ID)
        # The window's class as the toolkit sets it on X11, so the desktop matches window and entry.
        self.assertEqual(section["StartupWMClass"], "Lumitap")

    def test_the_metainfo_is_valid_and_launches_the_entry(self):
        metainfo = self.path("share", "metainfo", f"{APP_ID}.metainfo.xml")
        self.validate("appstreamcli", "validate", "--no-net", metainfo)
        root = ElementTree.parse(metainfo).getroot()
        self.assertEqual(root.findtext("id"), APP_ID)
        self.assertEqual(root.findtext("launchable"), f"{APP_ID}.desktop")
        self.assertEqual(root.findtext("provides/binary"), "lumitap")

    def test_the_manual_page_is_clean_and_lists_every_option(self):
        page = self.path("share", "man", "man1", "lumitap.1")
        result = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page], capture_output=True, text=True,
                                timeout=60, env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        # Without a terminal man still emboldens by overstriking.
        text = re.sub(".\b", "", result.stdout).replace("\u2010", "-")
        help_text = subprocess.run([self.path("bin", "lumitap"), "--help"], capture_output=True, text=True,
                                   timeout=30).stdout
        options = set(re.findall(r"^\s+(?:-\w, )?(--[\w-]+)", help_text, re.MULTILINE))
        self.assertGreaterEqual(len(options), 4, help_text)
        for option in options:
            self.assertIn(option, text)

    def test_the_icon_is_in_the_hicolor_theme_at_every_size(self):
        for size in BITMAP_SIZES:
            with self.subTest(size=size):
                icon = self.path("share", "icons", "hicolor", f"{size}x{size}", "apps", f"{APP_ID}.png")
                self.assertEqual(png_size(icon), (size, size))
        scalable = self.path("share", "icons", "hicolor", "scalable", "apps", f"{APP_ID}.svg")
        root = ElementTree.parse(scalable).getroot()
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")


if __name__ == "__main__":
    unittest.main(verbosity=2)
