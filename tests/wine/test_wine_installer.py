"""What a Windows user downloads, under Wine: the installer installs silently (/S) for the user
alone, with a Start menu entry; the installed program starts and answers a key; the uninstaller
removes both. Neither touches a program that runs: silent, they end with exit code 2 and leave every
file as it was. An install over an older version leaves exactly the new version's files. The zip
holds the same folder that the other Wine tests run from."""

import filecmp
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


EXIT_RUNNING = 2  # resources/windows/lumitap.nsi


def files_in(folder):
    """Every file under the folder, as paths relative to it."""
    return {os.path.relpath(os.path.join(d, f), folder) for d, _, fs in os.walk(folder) for f in fs}


class WineInstallerTest(WineTestCase):
    def folder(self):
        return os.path.join(self.session.local_appdata, "Programs", "Lumitap")

    def install(self):
        result = self.session.wine(only("Lumitap-*-setup.exe"), "/S", check=False)
        self.assertEqual(result.returncode, 0, f"the installer ended with {result.returncode}: {result.stderr[-500:]}")

    def uninstall_in_place(self, check=True):
        """The uninstaller run where it is (_?=), so that its exit code is its own: run the ordinary way, it starts
        a copy of itself and returns 0 at once."""
        folder = self.folder()
        result = self.session.wine(os.path.join(folder, "Uninstall.exe"), "/S",
                                   f"_?={self.session.windows_path(folder)}", check=False)
        if check:
            self.assertEqual(result.returncode, 0, f"the uninstaller ended with {result.returncode}")
        return result.returncode

    def assert_new_version_whole(self):
        """The installed folder holds exactly the built program's files, each the same, and the uninstaller."""
        built = os.path.join(windows_build(), "Lumitap")
        self.assertEqual(files_in(self.folder()), files_in(built) | {"Uninstall.exe"})
        for name in files_in(built):
            self.assertTrue(filecmp.cmp(os.path.join(built, name), os.path.join(self.folder(), name), shallow=False),
                            f"{name} is not the new version's")

    def test_refuses_to_install_or_uninstall_while_the_program_runs(self):
        self.install()
        folder = self.folder()
        installed = os.path.join(folder, "Lumitap.exe")
        # An older file of the same name, as the install to be refused would replace.
        with open(installed, "ab") as f:
            f.write(b"older")
        before = {name: os.path.getsize(os.path.join(folder, name)) for name in files_in(folder)}
        with WineLumitap(self.session, {"PCSpeaker": "False", "SoundCard": "False"}, exe=installed) as app:
            app.wait_color(RED, timeout=20)
            installer = self.session.wine(only("Lumitap-*-setup.exe"), "/S", check=False)
            self.assertEqual(installer.returncode, EXIT_RUNNING, "the installer went on while Lumitap ran")
            self.assertEqual(self.uninstall_in_place(check=False), EXIT_RUNNING,
                             "the uninstaller went on while Lumitap ran")
            after = {name: os.path.getsize(os.path.join(folder, name)) for name in files_in(folder)}
            self.assertEqual(after, before, "files were changed while Lumitap ran")
            # Still the program that runs: it answers a key.
            app.answer_key("a")
        # Once it has ended, both go ahead.
        self.install()
        self.assert_new_version_whole()
        self.uninstall_in_place()
        self.assertEqual(files_in(folder), {"Uninstall.exe"})

    def test_installs_over_an_older_version_whole(self):
        self.install()
        folder = self.folder()
        # An older version: other bytes in its program and a library, and files the new version has not.
        with open(os.path.join(folder, "Lumitap.exe"), "ab") as f:
            f.write(b"older")
        with open(os.path.join(folder, "Qt6Core.dll"), "r+b") as f:
            f.truncate(1000)
        for name in ("Qt6Network.dll", os.path.join("platforms", "qminimal.dll")):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"an older version's file")
        self.install()
        self.assert_new_version_whole()
        self.uninstall_in_place()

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
