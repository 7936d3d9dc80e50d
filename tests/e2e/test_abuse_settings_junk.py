"""A settings file with junk in every key: the program starts with the default
colours and sounds, answers keys, and its settings dialog saves a clean file."""

import os
import unittest

from abuse import assert_clean_settings, open_settings_and_ok
from harness import RED, Lumitap

KEYS = ["WinLock", "PCSpeaker", "SoundCard", "Frequency", "Duration", "Sound", "NormalColor", "HighColor",
        "TabDuration"]
JUNK = {
    "garbage": b"garbage, not a value! 0x1F [x] =",
    "huge numbers": b"-99999999999999999999999999999999999999.5",
    "binary junk": b"\x00\x01\x7f\x80\xff\xfe\xc3(\x1b[2J\tjunk\"\\",
    "empty text": b"",
}


class SettingsJunkTest(unittest.TestCase):
    def test_junk_in_every_key_gives_the_defaults_and_a_clean_save(self):
        for kind, junk in JUNK.items():
            with self.subTest(junk=kind), Lumitap(None, start=False) as app:
                os.makedirs(os.path.dirname(app.settings_path))
                with open(app.settings_path, "wb") as f:
                    f.write(b"[Settings]\n" + b"".join(key.encode() + b"=" + junk + b"\n" for key in KEYS))
                app.start()
                app.wait_color(RED)
                app.answer_key()
                # The default note on the default PC-speaker audio.
                (segment, hertz), = app.wait_tones(1)
                self.assertAlmostEqual(hertz, 1308, delta=20)
                self.assertAlmostEqual(segment.length_ms, 39, delta=4)

                open_settings_and_ok(app)
                with open(app.settings_path, "rb") as f:
                    values = assert_clean_settings(self, f.read())
                self.assertEqual(values["NormalColor"], "255")
                self.assertEqual(values["HighColor"], "65280")
                app.focus()
                app.answer_key()
                self.assertIsNone(app.proc.poll(), app.output())


if __name__ == "__main__":
    unittest.main()
