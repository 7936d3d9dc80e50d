"""A settings file or folder that cannot be written: the user is told, the file
keeps what it held, and the program goes on working."""

import os
import unittest

from abuse import UnprivilegedLumitap
import windows
from harness import RED, wait_until

SETTINGS = {"PCSpeaker": "False", "SoundCard": "False", "NormalColor": "255", "HighColor": "65280"}


class ReadOnlySettingsTest(unittest.TestCase):
    @staticmethod
    def contents(path):
        try:
            with open(path, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def test_a_save_that_cannot_be_written_is_reported_and_loses_nothing(self):
        # Run as an ordinary user: root writes read-only files and folders regardless.
        for what in ("file", "folder", "config home"):
            with self.subTest(read_only=what), UnprivilegedLumitap(SETTINGS, start=False) as app:
                folder = os.path.dirname(app.settings_path)
                home = os.path.dirname(folder)
                if what == "config home":
                    # No settings yet, and their folder cannot be made.
                    os.remove(app.settings_path)
                    os.rmdir(folder)
                    os.chmod(home, 0o555)
                    cause = f"The folder {home} is read-only, so {folder} cannot be made."
                elif what == "file":
                    os.chmod(app.settings_path, 0o444)
                    cause = f"{app.settings_path} is read-only."
                else:
                    os.chmod(folder, 0o555)
                    cause = f"The folder {folder} is read-only."
                before = self.contents(app.settings_path)
                app.start()
                app.wait_color(RED)
                # The audio menu's item saves the audio choice at once.
                app.click(3, 10, 10)
                app.wait_menu()
                app.tap("p")  # &PC Speaker Audio
                box = app.wait_window(windows.MESSAGE_CAPTION)  # that the settings were not saved
                self.assertEqual(self.contents(app.settings_path), before)
                self.assertEqual(sorted(os.listdir(home if what == "config home" else folder)),
                                 [] if what == "config home" else ["Lumitap.conf"], "nothing left behind")
                wait_until(lambda: cause in app.output(), 5, f"the cause on standard error: {cause}")
                app.focus(box)
                app.tap("Return")
                app.wait_window_closed(windows.MESSAGE_CAPTION)
                # The program goes on answering keys.
                app.focus()
                app.answer_key()
                self.assertIsNone(app.proc.poll(), app.output())


if __name__ == "__main__":
    unittest.main()
