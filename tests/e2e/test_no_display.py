#!/usr/bin/env python3
"""Without a reachable display Lumitap says so and exits, instead of aborting."""
import os
import subprocess
import sys
import unittest


class NoDisplayTest(unittest.TestCase):
    def run_lumitap(self, **env_changes):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update(env_changes)
        return subprocess.run([os.environ["LUMITAP_BIN"]], env=env, capture_output=True, text=True, timeout=30)

    def test_cases(self):
        for name, env, words in [
            ("no display set", {}, "DISPLAY is empty"),
            ("display that does not exist", {"DISPLAY": ":4711"}, "cannot be reached"),
        ]:
            with self.subTest(name):
                result = self.run_lumitap(**env)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("needs a graphical desktop", result.stderr)
                self.assertIn(words, result.stderr)


if __name__ == "__main__":
    sys.exit(unittest.main())
