"""About → System Info in Lumitap.exe under Wine: the registry of the test's own prefix names the
system information program (tests/wine/tools/marker.c, which leaves a file when it runs); without
the registry values the About box says the tool is unavailable, in a box of its own, never the
system's. The box's text is read as a user would copy it: Ctrl+C puts a Qt message box's title,
message and buttons on the clipboard, which tests/wine/tools/clipboard.c prints."""

import os
import shutil
import unittest

from wineharness import RED, WineLumitap, WineTestCase, wait_until

MSINFO_KEY = r"HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO"
LOCATION_KEY = r"HKLM\SOFTWARE\Microsoft\Shared Tools Location"
QUIET = {"PCSpeaker": "False", "SoundCard": "False"}


def visible(app, title):
    return app.xdotool("search", "--onlyvisible", "--name", f"^{title}$", check=False).split()


class WineAboutTest(WineTestCase):
    def open_about_and_press_system_info(self, app):
        app.wait_color(RED, timeout=20)
        app.click(3, 20, 20)
        app.wait_menu()
        app.tap("a")  # "&About Lumitap..."
        [about] = wait_until(lambda: visible(app, "About Lumitap"), 10, "the About box")
        app.focus(int(about))
        app.xdotool("key", "alt+s")  # "&System Info..."

    def clear_registry(self):
        for key in (MSINFO_KEY, LOCATION_KEY):
            self.session.wine("reg", "delete", key, "/f", check=False)

    def test_system_info_starts_the_program_the_registry_names(self):
        self.clear_registry()
        marker = os.path.join(self.session.dir, "marker.exe")
        shutil.copy(self.session.tool("marker"), marker)
        ran = marker + ".ran"
        self.session.wine("reg", "add", MSINFO_KEY, "/v", "PATH", "/t", "REG_SZ", "/d",
                          self.session.windows_path(marker), "/f")
        with WineLumitap(self.session, QUIET) as app:
            self.open_about_and_press_system_info(app)
            wait_until(lambda: os.path.exists(ran), 20, "the system information program to run")
            self.assertFalse(visible(app, "Lumitap"), "no message when the program started")

    def test_system_info_folder_from_the_second_key(self):
        self.clear_registry()
        folder = os.path.join(self.session.dir, "msinfo")
        os.makedirs(folder, exist_ok=True)
        exe = os.path.join(folder, "MSINFO32.EXE")
        shutil.copy(self.session.tool("marker"), exe)
        self.session.wine("reg", "add", LOCATION_KEY, "/v", "MSINFO", "/t", "REG_SZ", "/d",
                          self.session.windows_path(folder), "/f")
        with WineLumitap(self.session, QUIET) as app:
            self.open_about_and_press_system_info(app)
            wait_until(lambda: os.path.exists(exe + ".ran"), 20, "MSINFO32.EXE in the named folder to run")

    def test_without_the_registry_values_the_message_says_so(self):
        self.clear_registry()
        with WineLumitap(self.session, QUIET) as app:
            self.open_about_and_press_system_info(app)
            # The program's own box has the program's title; the system's would have another.
            [box] = wait_until(lambda: visible(app, "Lumitap"), 10, "the message box")
            app.focus(int(box))
            self.assertEqual(self.copied_text(app), ["Lumitap", "System Information Is Unavailable At This Time", "OK"])
            app.tap("Return")
            wait_until(lambda: not visible(app, "Lumitap"), 10, "the message box to close")

    def copied_text(self, app):
        """The lines of the focused message box as Ctrl+C puts them on the clipboard, without the rules between."""
        clipboard = self.session.tool("clipboard")

        def copied():
            text = self.session.wine(clipboard, check=False).stdout
            return text if "OK" in text else None

        # The clipboard of a new prefix is empty. Wine may drop the first key press after a change of
        # focus: once, Ctrl+C is pressed again, and the output says so.
        app.xdotool("key", "ctrl+c")
        try:
            text = wait_until(copied, 10, "the message box's text on the clipboard", interval=0.2)
        except AssertionError:
            print("Nothing was copied: Ctrl+C again, as Wine may have dropped the first key after the focus change",
                  flush=True)
            app.xdotool("key", "ctrl+c")
            text = wait_until(copied, 10, "the message box's text on the clipboard", interval=0.2)
        return [line.strip() for line in text.splitlines() if line.strip() and set(line.strip()) != {"-"}]

if __name__ == "__main__":
    unittest.main()
