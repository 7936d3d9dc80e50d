"""Thousands of random key presses and releases as fast as XTest sends them:
afterwards no key is left lit, the next key is answered, and memory has not grown."""

import subprocess
import unittest

from abuse import rss_kib
from harness import GREEN, RED, Lumitap, tool, wait_until

# Sound-card audio, so every accepted press also loads and starts a sound.
SETTINGS = {"PCSpeaker": "False", "SoundCard": "True", "Sound": "101"}
STORM = 5000
# What a few thousand more key events may add to the resident memory, in KiB:
# room for allocator slack, far below what keeping anything per event would take.
GROWTH_KIB = 2048


class KeyStormTest(unittest.TestCase):
    def storm(self, app, events, seed):
        done = subprocess.run([tool("xkeystorm"), str(events), str(seed)], env=app.env, capture_output=True,
                              text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.split(), ["sent", str(events)])

    def settle(self, app):
        """Waits until every event sent so far is handled and the window answers keys again."""
        # X delivers a click after the keys sent before it, and the program handles them in order:
        # once the click's menu shows, the whole storm has been handled.
        app.click(3, 10, 10)
        app.wait_menu(timeout=60)
        app.tap("Escape")
        wait_until(lambda: app.menu_window() is None, 10, "the menu to close")
        # The storm ends with every key up; a key it left shown as an error key goes out with its timer.
        app.wait_color(RED, timeout=10)
        app.answer_key(timeout=10)

    def test_a_storm_of_random_keys_leaves_the_normal_colour_and_no_growth(self):
        with Lumitap(SETTINGS) as app:
            app.wait_color(RED)
            # The first storm reaches every path once, so what is allocated only once is counted before.
            self.storm(app, STORM, seed=1)
            self.settle(app)
            before = rss_kib(app.proc.pid)
            self.storm(app, STORM, seed=2)
            self.settle(app)
            after = rss_kib(app.proc.pid)
            print(f"resident memory {before} KiB before, {after} KiB after {STORM} key events")
            self.assertLess(after - before, GROWTH_KIB)
            self.assertIsNone(app.proc.poll(), app.output())


if __name__ == "__main__":
    unittest.main()
