#!/usr/bin/env python3
"""The command line: --help and --version answer without any display, and
what the program cannot use is refused with one line and status 2 before any
window opens."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def run(*arguments):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    return subprocess.run([harness.binary(), *arguments], env=env, capture_output=True, text=True, timeout=30)


class CommandLineTest(unittest.TestCase):
    def test_help_and_version_need_no_display(self):
        for arguments in (["--help"], ["-h"], ["--log", "--help"]):
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, "")
                self.assertTrue(result.stdout.startswith("Usage: lumitap [options]\n"), result.stdout)
                for option in ("--help", "--version", "--log", "--chatter-ms"):
                    self.assertIn(option, result.stdout)
        for arguments in (["--version"], ["-v"]):
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "lumitap 1.3.0\n", ""))

    def test_what_cannot_be_used_is_refused_with_one_line_and_status_2(self):
        for arguments, words in [
            (["--frobnicate"], "Unknown option 'frobnicate'"),
            (["-x"], "Unknown option 'x'"),
            (["--log=xml"], "'xml'"),
            (["--log", "json"], "Unexpected argument 'json'"),
            (["--chatter-ms"], "Missing value after '--chatter-ms'"),
            (["--log", "--chatter-ms", "0"], "from 1 to 1000, not '0'"),
            (["--log", "--chatter-ms=1001"], "not '1001'"),
            (["--log", "--chatter-ms", "-3"], "not '-3'"),
            (["--log", "--chatter-ms", "12.5"], "not '12.5'"),
            (["--log", "--chatter-ms", "ten"], "not 'ten'"),
        ]:
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertIn(words, result.stderr)

    def test_good_options_go_on_to_the_display_check(self):
        for arguments in ([], ["--log"], ["--log=json", "--chatter-ms", "1"], ["--log=text", "--chatter-ms=1000"]):
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("needs a graphical desktop", result.stderr)


if __name__ == "__main__":
    unittest.main()
