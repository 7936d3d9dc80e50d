"""Settings files that are not what they seem: a link to a device, a FIFO, a
file of hundreds of megabytes, old Mac line ends. The window comes up at once,
a save never touches what is not a settings file and says why, and every line
end reads alike."""

import hashlib
import os
import stat
import time
import unittest

import windows
from abuse import open_settings_and_ok
from harness import RED, Lumitap, wait_until

BLUE = (0, 0, 255)
WINDOW_DEADLINE = 2.0
LIMIT = 64 * 1024  # the most a settings file may hold


def identity(path):
    """What must not change: the link itself and whatever it points to, byte for byte for a file."""
    link = os.lstat(path)
    target = os.stat(path)
    digest = None
    if stat.S_ISREG(target.st_mode):
        with open(path, "rb") as f:
            digest = hashlib.file_digest(f, "sha256").hexdigest()
    return (link.st_mode, link.st_ino, target.st_mode, target.st_ino, target.st_rdev, target.st_size, digest)


def make_device_link(app, folder):
    # A node like /dev/zero (character device 1,5), made in the test's own folder.
    node = os.path.join(folder, "zero")
    os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(1, 5))
    os.symlink(node, app.settings_path)
    return "is a device, not a regular file"


def make_fifo(app, folder):
    os.mkfifo(app.settings_path)
    return "is a FIFO, not a regular file"


def make_fifo_link(app, folder):
    fifo = os.path.join(folder, "fifo")
    os.mkfifo(fifo)
    os.symlink(fifo, app.settings_path)
    return "is a FIFO, not a regular file"


def junk_file(size):
    """A settings file of exactly size bytes: junk keys after a blue normal colour."""
    data = b"[Settings]\nNormalColor=16711680\n"
    line = b"JunkKey%09d=junk value of a settings file that is far too large\n"
    i = 0
    while len(data) < size:
        data += line % i
        i += 1
    return data[:size - 1] + b"\n"


def make_huge_junk(app, folder):
    with open(app.settings_path, "wb") as f:
        f.write(junk_file(LIMIT + 1))
    return "far more than any settings file"


class SettingsFilesTest(unittest.TestCase):
    def test_what_is_no_settings_file_is_never_read_blocking_nor_written(self):
        rows = [("a link to a device", make_device_link), ("a FIFO", make_fifo), ("a link to a FIFO", make_fifo_link),
                ("one byte over 64 KiB of junk keys", make_huge_junk)]
        for name, make in rows:
            with self.subTest(settings_file=name), Lumitap(None, start=False) as app:
                folder = os.path.dirname(app.settings_path)
                os.makedirs(folder)
                cause = make(app, folder)
                before = identity(app.settings_path)
                started = time.monotonic()
                app.start()
                app.wait_color(RED)
                self.assertLess(time.monotonic() - started, WINDOW_DEADLINE, "the window came up late")
                wait_until(lambda: cause in app.output(), 5, f"'{cause}' on standard error")
                app.answer_key()

                open_settings_and_ok(app)
                box = app.wait_window(windows.MESSAGE_CAPTION)  # that nothing was saved
                self.assertIn("Nothing was saved", app.output())
                app.focus(box)
                app.tap("Return")
                app.wait_window_closed(windows.MESSAGE_CAPTION)
                self.assertEqual(identity(app.settings_path), before, "the file or what it points to changed")
                app.focus()
                app.answer_key()
                self.assertIsNone(app.proc.poll(), app.output())

    def test_a_fifo_put_in_place_while_running_never_holds_up_a_save(self):
        with Lumitap({"NormalColor": "255"}) as app:
            app.wait_color(RED)
            os.remove(app.settings_path)
            os.mkfifo(app.settings_path)
            open_settings_and_ok(app)
            box = app.wait_window(windows.MESSAGE_CAPTION)  # that nothing was saved
            app.focus(box)
            app.tap("Return")
            app.focus()
            app.answer_key()
            self.assertTrue(stat.S_ISFIFO(os.lstat(app.settings_path).st_mode))

    def test_a_file_of_64_kib_is_read(self):
        with Lumitap(None, start=False) as app:
            os.makedirs(os.path.dirname(app.settings_path))
            with open(app.settings_path, "wb") as f:
                f.write(junk_file(LIMIT))
            app.start()
            app.wait_color(BLUE)
            self.assertNotIn("far more than any settings file", app.output())

    def test_every_line_end_reads_alike(self):
        for name, end in (("LF", b"\n"), ("CR LF", b"\r\n"), ("CR alone", b"\r")):
            with self.subTest(line_ends=name), Lumitap(None, start=False) as app:
                os.makedirs(os.path.dirname(app.settings_path))
                with open(app.settings_path, "wb") as f:
                    f.write(end.join([b"[Settings]", b"NormalColor=16711680", b"PCSpeaker=False", b""]))
                app.start()
                app.wait_color(BLUE)


if __name__ == "__main__":
    unittest.main()
