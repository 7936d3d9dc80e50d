"""Lumitap started where SDL finds no usable audio device runs on in silence and answers keys."""

import time
import unittest

from harness import GREEN, RED, Lumitap


class NoAudioDeviceTest(unittest.TestCase):
    def run_presses(self, settings):
        with Lumitap(settings, extra_env={"SDL_AUDIODRIVER": "no-such-driver"}) as app:
            app.wait_color(RED)
            for key in ("a", "b", "Return", "a"):
                app.press(key)
                app.wait_color(GREEN)
                app.release(key)
                app.wait_color(RED)
            # Still running, and it said why it is silent, once.
            self.assertIsNone(app.proc.poll())
            start = time.monotonic()
            while app.output().count("no audio device") < 1 and time.monotonic() - start < 5:
                time.sleep(0.02)
            self.assertEqual(app.output().count("no audio device"), 1, app.output())

    def test_with_the_longest_tone(self):
        self.run_presses({"PCSpeaker": "True", "SoundCard": "False", "Duration": "100"})

    def test_with_sound_card_sounds_and_a_missing_file(self):
        self.run_presses({"PCSpeaker": "False", "SoundCard": "True", "Sound": "103"})
        self.run_presses({"PCSpeaker": "False", "SoundCard": "True", "Sound": "/nonexistent/dog.wav"})


if __name__ == "__main__":
    unittest.main()
