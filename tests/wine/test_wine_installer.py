"""What a Windows user downloads, under Wine: the installer installs silently (/S) for the user
alone, with a Start menu entry; the installed program starts and answers a key; the uninstaller
removes both. The zip holds the same folder that the other Wine tests run from."""

import glob
import os
import unittest
import zipfile

from wineharness import GREEN, RED, WineLumitap, WineTestCase, wait_until, windows_build



def only(pattern):
    found = glob.glob(os.path.join(windows_build(), pattern))
    if len(found) != 1:
        raise AssertionError(f"expected one {pattern} in {windows_build()}, found {found}")
    return found[0]


class WineInstallerTest(WineTestCase):
    def test_installs_starts_and_uninstalls_for_the_user(self):
        folder = os.path.join(self.session.local_appdata, "Programs", "Lumitap")
        link = os.path.join(self.session.appdata, "Microsoft", "Windows", "Start Menu", "Programs", "Lumitap.lnk")
        self.session.wine(only("Lumitap-*-setup.exe"), "/S")
        installed = os.path.join(folder, "Lumitap.exe")
        for path in (installed, link, os.path.join(folder, "platforms", "qwindows.dll"),
                     os.path.join(folder, "Uninstall.exe")):
            self.assertTrue(os.path.exists(path), path)

        with WineLumitap(self.session, {"PCSpeaker": "False"}, exe=installed) as app:
            app.wait_color(RED, timeout=20)
            app.press("a")
            app.wait_color(GREEN)
            app.release("a")
            app.wait_color(RED)

        # The uninstaller runs on from a copy of itself and returns at once.
        self.session.wine(os.path.join(folder, "Uninstall.exe"), "/S")
        wait_until(lambda: not os.path.exists(folder) and not os.path.exists(link), 60,
                   "the program and its Start menu entry to be removed")

    def test_zip_holds_the_program_folder(self):
        folder = os.path.join(windows_build(), "Lumitap")
        files = {os.path.relpath(os.path.join(d, f), windows_build()) for d, _, fs in os.walk(folder) for f in fs}
        with zipfile.ZipFile(only("Lumitap-*-windows-x64.zip")) as z:
            zipped = {n for n in z.namelist() if not n.endswith("/")}
        self.assertEqual(zipped, files)
        for needed in ("Lumitap.exe", "Qt6Core.dll", "Qt6Widgets.dll", "platforms/qwindows.dll",
                       "libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll", "licences/LGPL-3.txt"):
            self.assertIn(f"Lumitap/{needed}", zipped)


if __name__ == "__main__":
    unittest.main()
