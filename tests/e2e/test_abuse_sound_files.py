"""A wave file setting that names something unplayable: the default sound, and
the next key is answered at once."""

import math
import os
import stat
import struct
import unittest

import audio_analysis as aa
from abuse import UnprivilegedLumitap, chimes
from harness import GREEN, RED, wait_until


def wave_bytes(hz, ms, rate=48000):
    data = b"".join(struct.pack("<h", round(12000 * math.sin(2 * math.pi * hz * i / rate)))
                    for i in range(rate * ms // 1000))
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def chimes_ended(samples, count):
    """True once the capture holds count default sounds and quiet after the last,
    so the next sound is heard apart from it."""
    found = chimes(samples)
    return len(found) >= count and len(samples) * 1000 / aa.CAPTURE_RATE - found[-1].end_ms > 100


class SoundFileAbuseTest(unittest.TestCase):
    def test_unplayable_wave_files_sound_the_default_and_keys_go_on(self):
        # Run as an ordinary user: root could read the unreadable file.
        with UnprivilegedLumitap(None, start=False) as app:
            files = os.path.join(app.dir, "files")
            os.mkdir(files)
            os.chmod(files, 0o755)

            def path(name):
                return os.path.join(files, name)

            with open(path("good.wav"), "wb") as f:
                f.write(wave_bytes(440, 200))
            os.mkdir(path("folder.wav"))
            os.mkfifo(path("fifo.wav"))
            os.chmod(path("fifo.wav"), 0o666)
            with open(path("truncated.wav"), "wb") as f:
                f.write(wave_bytes(440, 200)[:4000])
            with open(path("sparse.wav"), "wb") as f:
                f.write(wave_bytes(440, 200))
                f.truncate(6 * 1024 ** 3)  # 6 GB, nearly all holes
            with open(path("unreadable.wav"), "wb") as f:
                f.write(wave_bytes(440, 200))
            app.own(path("unreadable.wav"))
            os.chmod(path("unreadable.wav"), 0)
            self.assertNotEqual(app.run_as_user("head", "-c1", path("unreadable.wav")).returncode, 0)

            cases = [path("folder.wav"), path("fifo.wav"), path("truncated.wav"), path("sparse.wav"),
                     path("unreadable.wav")]
            if os.geteuid() == 0:
                # A device like /dev/zero (1,5), made here rather than pointing at the real one.
                os.mknod(path("zero.wav"), 0o666 | stat.S_IFCHR, os.makedev(1, 5))
                cases.insert(1, path("zero.wav"))
            settings = {"PCSpeaker": "False", "SoundCard": "True", "Sound": path("good.wav")}
            app.write_settings(settings)
            app.start()
            app.wait_color(RED)
            # A file that plays is heard as itself: the setting is in use.
            app.answer_key()
            segment, hertz = app.wait_tones(1, timeout=10)[0]
            self.assertAlmostEqual(hertz, 440, delta=5)
            for n, case in enumerate(cases, start=1):
                with self.subTest(sound=case):
                    app.write_settings(dict(settings, Sound=case))
                    app.answer_key()
                    wait_until(lambda: chimes_ended(app.capture(), n), 10, f"default sound number {n}",
                               interval=0.05)
            # Nothing else was heard: the good file, then one chime for each case.
            segments = aa.segments(app.capture(), min_gap_ms=50)
            self.assertEqual(len(segments), 1 + len(cases))
            self.assertIsNone(app.proc.poll(), app.output())


if __name__ == "__main__":
    unittest.main()
