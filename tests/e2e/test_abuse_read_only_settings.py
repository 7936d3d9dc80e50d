"""A settings file or folder that cannot be written: the user is told, the file
keeps what it held, and the program goes on working."""

import os
import unittest

from abuse import UnprivilegedLumitap
from harness import GREEN, RED, wait_until

SETTINGS = {"PCSpeaker": "False", "SoundCard": "False", "NormalColor": "255", "HighColor": "65280"}


class ReadOnlySettingsTest(unittest.TestCase):
    def message_box(self, app):
        """The id of the program's message window (titled "Lumitap"), or None."""
        found = app.xdotool("search", "--onlyvisible", "--name", "^Lumitap$", check=False).split()
        return int(found[0]) if found else None

    def test_a_save_that_cannot_be_written_is_reported_and_loses_nothing(self):
        # Run as an ordinary user: root writes read-only files and folders regardless.
        for what in ("file", "folder"):
            with self.subTest(read_only=what), UnprivilegedLumitap(SETTINGS, start=False) as app:
                folder = os.path.dirname(app.settings_path)
                os.chmod(app.settings_path if what == "file" else folder, 0o444 if what == "file" else 0o555)
                with open(app.settings_path, "rb") as f:
                    before = f.read()
                app.start()
                app.wait_color(RED)
                # The audio menu's item saves the audio choice at once.
                app.click(3, 10, 10)
                app.wait_menu()
                app.tap("p")  # &PC Speaker Audio
                box = wait_until(lambda: self.message_box(app), 10, "the message that the settings were not saved")
                os.makedirs("/tmp/lumitap-shots", exist_ok=True)
                app.screenshot(f"/tmp/lumitap-shots/settings-not-saved-{what}.png", box)
                with open(app.settings_path, "rb") as f:
                    self.assertEqual(f.read(), before)
                self.assertEqual(sorted(os.listdir(folder)), ["Lumitap.conf"], "nothing left behind")
                app.focus(box)
                app.tap("Return")
                wait_until(lambda: self.message_box(app) is None, 10, "the message to close")
                # The program goes on answering keys.
                app.focus()
                app.answer_key()
                self.assertIsNone(app.proc.poll(), app.output())


if __name__ == "__main__":
    unittest.main()
