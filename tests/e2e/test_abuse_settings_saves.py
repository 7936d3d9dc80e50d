"""Saves that meet the world: a read-only mount, a full disk, a lock file the
program cannot use, a byte order mark, a file name that is not UTF-8. Every
failed save is said with its cause and leaves nothing to be written later;
what the file holds is read and kept as it is."""

import os
import subprocess
import time
import unittest

import windows
from abuse import open_settings_and_ok, parse_settings
from harness import RED, Lumitap, wait_until
from test_abuse_sound_files import wave_bytes

BLUE = (0, 0, 255)
SETTINGS = {"PCSpeaker": "False", "SoundCard": "False", "NormalColor": "255", "HighColor": "65280"}


def mount(*args):
    subprocess.run(["mount", *args], check=True, timeout=20)


def unmount(path):
    subprocess.run(["umount", "-l", path], check=False, timeout=20)


def contents(path):
    with open(path, "rb") as f:
        return f.read()


@unittest.skipUnless(os.geteuid() == 0, "mounts need root")
class SettingsSavesTest(unittest.TestCase):
    def save_audio_choice(self, app):
        """The PC Speaker item of the menu, which saves the audio choice at once."""
        app.focus()
        app.click(3, 10, 10)
        app.wait_menu()
        app.tap("p")

    def failed_save_is_said(self, app, cause):
        """Saves from the menu; the box and standard error give the cause; the box is closed again."""
        said = app.output().count(cause)
        self.save_audio_choice(app)
        asked = time.monotonic()
        box = app.wait_window(windows.MESSAGE_CAPTION)  # that the settings were not saved
        self.box_seconds = max(getattr(self, "box_seconds", 0), time.monotonic() - asked)
        wait_until(lambda: app.output().count(cause) > said, 5, f"the cause on standard error: {cause}")
        app.focus(box)
        app.tap("Return")
        app.wait_window_closed(windows.MESSAGE_CAPTION)
        app.focus()
        app.answer_key()

    def test_a_read_only_mount_is_said_every_time_and_a_failed_save_never_comes_back(self):
        with Lumitap(SETTINGS, start=False) as app:
            folder = os.path.dirname(app.settings_path)
            mount("--bind", "-o", "ro", folder, folder)
            try:
                app.start()
                app.wait_color(RED)
                for _ in range(2):
                    self.failed_save_is_said(app, f"{app.settings_path} is read-only.")
            finally:
                unmount(folder)
            # Edited by hand once the folder is writable again.
            app.write_settings(dict(SETTINGS, NormalColor="16711680"))
            self.save_audio_choice(app)
            # Two failed toggles and this one: PC Speaker is on.
            wait_until(lambda: parse_settings(contents(app.settings_path))["Settings"].get("PCSpeaker") == "True",
                       5, "the third save")
            self.assertEqual(parse_settings(contents(app.settings_path))["Settings"],
                             dict(SETTINGS, NormalColor="16711680", PCSpeaker="True"))
            # Three times as long as a box took to show in this run: one would have shown by now.
            app.assert_no_window(windows.MESSAGE_CAPTION, min(3 * self.box_seconds + 0.5, 15))

    def test_a_full_disk_is_said_and_leaves_nothing_behind(self):
        with Lumitap(None, start=False) as app:
            folder = os.path.dirname(app.settings_path)
            os.makedirs(folder)
            mount("-t", "tmpfs", "-o", "size=64k", "tmpfs", folder)
            try:
                app.write_settings(SETTINGS)
                before = contents(app.settings_path)
                filler = os.open(os.path.join(folder, "filler"), os.O_WRONLY | os.O_CREAT)
                try:
                    while os.write(filler, b"x" * 4096):
                        pass
                except OSError:
                    pass
                os.close(filler)
                app.start()
                app.wait_color(RED)
                for _ in range(2):
                    self.failed_save_is_said(app, "No space left on device")
                self.assertEqual(contents(app.settings_path), before)
                self.assertEqual(sorted(os.listdir(folder)), ["Lumitap.conf", "filler"])
            finally:
                unmount(folder)

    def test_a_lock_file_it_cannot_use_is_named_at_once(self):
        with Lumitap(SETTINGS, start=False) as app:
            lock = app.settings_path + ".lock"
            os.mkdir(lock)
            before = contents(app.settings_path)
            app.start()
            app.wait_color(RED)
            self.failed_save_is_said(app, f"The lock file {lock} is a folder, not a lock file.")
            self.assertEqual(contents(app.settings_path), before)
            self.assertTrue(os.path.isdir(lock))

    def test_a_byte_order_mark_is_read_past_and_not_written_back(self):
        with Lumitap(None, start=False) as app:
            os.makedirs(os.path.dirname(app.settings_path))
            with open(app.settings_path, "wb") as f:
                f.write(b"\xef\xbb\xbf[Settings]\r\nPCSpeaker=False\r\nNormalColor=16711680\r\n")
            app.start()
            app.wait_color(BLUE)
            self.save_audio_choice(app)
            data = wait_until(lambda: b"PCSpeaker=True" in contents(app.settings_path)
                              and contents(app.settings_path), 5, "the save")
            self.assertEqual(data, b"[Settings]\nNormalColor=16711680\nPCSpeaker=True\nSoundCard=False\n")

    def test_a_file_name_that_is_not_utf8_plays_and_is_kept(self):
        with Lumitap(None, start=False) as app:
            sound = os.path.join(os.fsencode(app.dir), b"m\xfasica-\xe9t\xe9.wav")
            with open(sound, "wb") as f:
                f.write(wave_bytes(440, 200))
            os.makedirs(os.path.dirname(app.settings_path))
            with open(app.settings_path, "wb") as f:
                f.write(b"[Settings]\nPCSpeaker=False\nSoundCard=True\nSound=" + sound + b"\n[Other]\nName=caf\xe9\n")
            app.start()
            app.wait_color(RED)
            app.answer_key()
            (segment, hz), = app.wait_tones(1)
            self.assertLess(abs(hz - 440), 15, app.output())
            self.assertLess(abs(segment.length_ms - 200), 30)
            # The settings dialog's OK stores the sound it loaded, byte for byte.
            open_settings_and_ok(app)
            wait_until(lambda: b"TabDuration" in contents(app.settings_path), 10, "the dialog's save")
            data = contents(app.settings_path)
            self.assertIn(b"\nSound=" + sound + b"\n", data)
            self.assertIn(b"[Other]\nName=caf\xe9\n", data)


if __name__ == "__main__":
    unittest.main()
