"""Started with a standard stream closed, as some launchers and service
managers do: whatever the program writes there goes nowhere, never into its
connection to the display, and the window answers keys and ends as always."""

import os
import signal
import stat
import unittest

from harness import GREEN, RED, Lumitap, binary, wait_until


class ClosedStreamsLumitap(Lumitap):
    """The program started through the shell with the given redirections, such as "2>&-"."""

    def __init__(self, redirections, options=(), **kwargs):
        super().__init__({}, **kwargs)
        self.redirections = redirections
        self.options = list(options)

    def command(self):
        return ["sh", "-c", f'exec "$0" "$@" {self.redirections}', binary(), *self.options]


class ClosedStreamsTest(unittest.TestCase):
    def test_a_closed_stream_takes_nothing_the_program_writes(self):
        rows = [
            # The settings file is a folder: the program says so on standard error at once.
            ("standard error", "2>&-", (), True),
            # Every key is a line on standard output.
            ("standard output with the log", ">&-", ("--log",), False),
            ("all three with the log", "<&- >&- 2>&-", ("--log",), True),
        ]
        for name, redirections, options, folder_for_file in rows:
            with self.subTest(closed=name), ClosedStreamsLumitap(redirections, options, start=False) as app:
                if folder_for_file:
                    os.remove(app.settings_path)
                    os.mkdir(app.settings_path)
                app.start()
                app.wait_color(RED)
                for key in ("a", "b", "a"):
                    app.answer_key(key)
                app.press("c")
                app.wait_color(GREEN)
                app.release("c")
                app.wait_color(RED)
                # With the log, the program ends on its own to write the summary.
                app.proc.send_signal(signal.SIGTERM)
                self.assertEqual(app.wait_exit(), 0 if options else -signal.SIGTERM, app.output())

    @unittest.skipUnless(os.geteuid() == 0, "device nodes need root")
    def test_a_full_standard_output_is_named_with_the_lines_it_lost(self):
        with ClosedStreamsLumitap("", ("--log",), start=False) as app:
            # A node like /dev/full (1,7), made here: every write finds the disk full.
            full = os.path.join(app.dir, "full")
            os.mknod(full, 0o666 | stat.S_IFCHR, os.makedev(1, 7))
            app.redirections = f"> '{full}'"
            app.start()
            app.wait_color(RED)
            for key in ("a", "b"):
                app.answer_key(key)
            app.proc.send_signal(signal.SIGTERM)
            self.assertEqual(app.wait_exit(), 0, app.output())
            wait_until(lambda: "Lumitap key log:" in app.output(), 5, "the summary")
            self.assertIn("2 key presses", app.output())
            self.assertIn("Standard output refused the log (No space left on device): 4 log lines are lost.",
                          app.output())


if __name__ == "__main__":
    unittest.main()
