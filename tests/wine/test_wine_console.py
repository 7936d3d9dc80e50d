"""Lumitap.exe from the command prompt, under Wine: a window program has no console of its own, so what it prints
goes to the console it was started from (tools/console.c runs it as from a command prompt, without standard handles
of its own, and reports what the console shows): help, version, a refused option with exit status 2, and the key
log with its summary. Output sent to a file keeps going there. Logoff ends it through its exit sequence (the key
log's summary is written); a logoff refused by another program leaves it running."""

import os
import re
import unittest

from wineharness import RED, WineLumitap, WineTestCase, program, tool, wait_until, windows_build
from harness import CAPTION  # noqa: E402 (found through wineharness's path)

QUIET = {"PCSpeaker": "False", "SoundCard": "False"}
CONSOLE_WAIT = 60  # seconds tools/console.c waits for the program to end


def version():
    names = [n for n in os.listdir(windows_build()) if re.fullmatch(r"Lumitap-[0-9.]+-setup\.exe", n)]
    if len(names) != 1:
        raise AssertionError(f"expected one installer in {windows_build()}, found {names}")
    return names[0].split("-")[1]


class WineConsoleTest(WineTestCase):
    def on_console(self, *args):
        """What the console shows after the program ran with these arguments, and its exit status."""
        result = self.session.wine(tool("console"), str(CONSOLE_WAIT), program(), *args, check=False)
        self.assertEqual(result.returncode, 0, f"Lumitap.exe {' '.join(args)} still ran after {CONSOLE_WAIT} s")
        lines = result.stdout.splitlines()
        status = next((int(line.split()[1]) for line in lines if line.startswith("exit ")), None)
        return [line for line in lines if line and not line.startswith("exit ")], status

    def test_command_line_prints_on_the_console(self):
        cases = [
            (["--version"], 0, f"lumitap {version()}"),
            (["--help"], 0, "Usage: lumitap [options]"),
            (["--bogus"], 2, "lumitap: Unknown option 'bogus'. Try 'lumitap --help'."),
            (["--log=xml"], 2, "lumitap: --log takes 'json' or nothing, not 'xml'. Try 'lumitap --help'."),
        ]
        for args, status, line in cases:
            with self.subTest(args=args):
                shown, ended = self.on_console(*args)
                self.assertEqual(ended, status)
                self.assertIn(line, shown)

    def test_output_sent_to_a_file_stays_there(self):
        result = self.session.wine(program(), "--version", check=False)
        self.assertEqual((result.returncode, result.stdout.strip()), (0, f"lumitap {version()}"))
        refused = self.session.wine(program(), "--bogus", check=False)
        self.assertEqual(refused.returncode, 2)
        self.assertIn("Unknown option 'bogus'", refused.stderr)

    def test_key_log_and_its_summary_on_the_console(self):
        with WineLumitap(self.session, QUIET, exe=tool("console"), args=[str(CONSOLE_WAIT), program(), "--log"]) as app:
            app.wait_color(RED, timeout=20)
            app.answer_key("a")
            app.close_window()
            wait_until(lambda: "exit 0" in app.output(), 30, "Lumitap.exe to end and the console to be reported")
            shown = app.output()
        self.assertRegex(shown, r"(?m)^ *\d+ ms +press +.*vk +65")
        self.assertIn("Lumitap key log: 1 key press", shown)

    def test_logoff_ends_it_with_the_summary_written(self):
        with WineLumitap(self.session, QUIET, args=["--log"]) as app:
            app.wait_color(RED, timeout=20)
            app.answer_key("a")
            # A logoff another program refused: the session goes on, and so does Lumitap.
            self.session.wine(tool("endsession"), "cancel", CAPTION)
            app.focus()
            app.answer_key("b")
            self.assertIsNone(app.proc.poll(), "Lumitap.exe ended with a logoff that did not happen")
            # As at logoff: the process is ended as soon as its window has answered WM_ENDSESSION.
            self.session.wine(tool("endsession"), "end", CAPTION)
            wait_until(lambda: app.proc.poll() is not None, 30, "Lumitap.exe to end with the session")
            self.assertEqual(app.proc.returncode, 0, "Lumitap.exe was ended before its own exit sequence ended it")
            wait_until(lambda: "Lumitap key log:" in app.output(), 10, f"the summary (output: {app.output()!r})")
            self.assertIn("Lumitap key log: 2 key presses", app.output())

if __name__ == "__main__":
    unittest.main()
