"""The demo that the run command falls back to without a display: it ends well
and leaves the screenshots and the recording it names."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import wave
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import audio_analysis  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SHOTS = ("1-red.png", "2-green.png", "3-pause-held-on.png", "4-menu.png", "5-settings.png", "6-about.png",
         "7-keymap-rollover.png")


def png_pixel(path, x, y):
    """(r, g, b) of an 8-bit RGB PNG without filtering, as the demo writes them."""
    with open(path, "rb") as f:
        data = f.read()
    width = int.from_bytes(data[16:20], "big")
    pos, idat = 8, b""
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        if data[pos + 4:pos + 8] == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    raw = zlib.decompress(idat)
    start = y * (1 + 3 * width) + 1 + 3 * x
    return tuple(raw[start:start + 3])


class DemoTest(unittest.TestCase):
    def test_demo_saves_every_screenshot_and_the_sounds(self):
        folder = tempfile.mkdtemp(prefix="lumitap-demo-test.")
        try:
            result = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "demo.py"), folder],
                                    capture_output=True, text=True, timeout=120)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertIn(folder, result.stdout)
            for name in SHOTS:
                self.assertTrue(os.path.getsize(os.path.join(folder, name)) > 0, name)
            self.assertEqual(png_pixel(os.path.join(folder, "1-red.png"), 10, 10), (255, 0, 0))
            self.assertEqual(png_pixel(os.path.join(folder, "2-green.png"), 10, 10), (0, 255, 0))
            self.assertEqual(png_pixel(os.path.join(folder, "3-pause-held-on.png"), 10, 10), (0, 255, 0))

            with wave.open(os.path.join(folder, "audio.wav")) as recording:
                self.assertEqual((recording.getframerate(), recording.getnchannels()), (48000, 1))
            samples, _ = audio_analysis.read_samples(os.path.join(folder, "audio.wav"))
            sounds = audio_analysis.segments(samples)
            # Three tones (A, Pause, Alt), the click of B, the About sound; then the clicks of the keys typed
            # with the key map open, which run together where one cuts the one before.
            self.assertGreaterEqual(len(sounds), 6, sounds)
            for tone in sounds[:3]:
                self.assertAlmostEqual(audio_analysis.segment_frequency(samples, tone), 1308, delta=20)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
