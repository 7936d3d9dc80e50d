"""The real SDL audio device, driven through the main window's sound procedures
by tests/tools/audioprobe and measured from SDL's disk driver capture."""

import math
import os
import stat
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import audio_analysis as aa  # noqa: E402

BUILD_DIR = os.environ.get("LUMITAP_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
PROBE = os.path.join(BUILD_DIR, "tests", "tools", "audioprobe")
SOUNDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "sounds")
TONE_PEAK = 9000  # the tone's amplitude


def wav_bytes(samples, rate, bits):
    """A plain mono PCM WAV image of samples given as -1..1."""
    if bits == 8:
        data = bytes(max(0, min(255, round(128 + 127 * v))) for v in samples)
    else:
        data = b"".join(struct.pack("<h", max(-32768, min(32767, round(32767 * v)))) for v in samples)
    block = bits // 8
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def test_signal(rate, ms):
    """Two tones well below every rate's Nyquist frequency, with a ramp so no stretch repeats."""
    n = rate * ms // 1000
    return [(0.35 + 0.3 * i / n) * (0.7 * math.sin(2 * math.pi * 310 * i / rate + 0.5) +
                                     0.3 * math.sin(2 * math.pi * 770 * i / rate + 1.0)) for i in range(n)]


def as16(values):
    return [max(-32768, min(32767, round(32767 * v))) for v in values]


def resample(values, rate):
    """Linear interpolation to the capture rate: near enough to any good converter for these low tones."""
    n = len(values) * aa.CAPTURE_RATE // rate
    out = []
    for j in range(n):
        x = j * rate / aa.CAPTURE_RATE
        i = int(x)
        b = values[min(i + 1, len(values) - 1)]
        out.append(values[i] + (b - values[i]) * (x - i))
    return out


def correlation(a, b):
    n = min(len(a), len(b))
    dot = sum(a[i] * b[i] for i in range(n))
    norm = math.sqrt(sum(v * v for v in a[:n]) * sum(v * v for v in b[:n]))
    return dot / norm if norm else 0.0


class AudioDeviceTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="lumitap-audio-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def probe(self, *commands, driver="disk", **env_extra):
        """Runs audioprobe; returns (capture samples, printed lines, stderr)."""
        capture = self.path("capture.raw")
        if os.path.exists(capture):
            os.remove(capture)
        env = dict(os.environ, SDL_AUDIODRIVER=driver, SDL_DISKAUDIOFILE=capture, **env_extra)
        done = subprocess.run([PROBE, *map(str, commands)], env=env, capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        samples = aa.read_raw(capture) if os.path.exists(capture) else []
        return samples, done.stdout.splitlines(), done.stderr

    def describe(self, samples, **kwargs):
        return "\n".join(f"{s.start_ms:.1f} ms +{s.length_ms:.1f} ms {aa.segment_frequency(samples, s):.0f} Hz "
                         f"peak {aa.peak(samples, s.start, s.end)}" for s in aa.segments(samples, **kwargs))

    def assertTone(self, samples, seg, hz, ms):
        found = aa.segment_frequency(samples, seg)
        self.assertAlmostEqual(found, hz, delta=hz * 0.01, msg=f"frequency {found:.1f}")
        # The fades take a fraction of a millisecond off either end, below the threshold.
        self.assertAlmostEqual(seg.length_ms, ms, delta=1.0, msg=f"length {seg.length_ms:.2f}")

    def test_default_note_sounds_1308_hz_for_39_ms(self):
        samples, _, _ = self.probe("ntspk", 288, "wait", 100)
        segs = aa.segments(samples)
        self.assertEqual(len(segs), 1, self.describe(samples))
        self.assertTone(samples, segs[0], 1308, 39)
        self.assertEqual(aa.peak(samples), TONE_PEAK)

    def test_longest_note_sounds_1019_ms_and_ntspk_returns_after_it(self):
        marker = self.path("marker.wav")
        with open(marker, "wb") as f:
            f.write(wav_bytes([0.6 * math.sin(2 * math.pi * 200 * i / 48000) for i in range(4800)], 48000, 16))
        # NtSpk holds its caller for the tone's length by the clock; the disk driver writes its buffers a little
        # slower than real time, so the marker follows a while after, to be heard apart.
        samples, lines, _ = self.probe("wait", 300, "ntspk", 10088, "wait", 300, "memory", marker, "wait", 600)
        segs = aa.segments(samples, min_gap_ms=0.5)
        self.assertEqual(len(segs), 2, self.describe(samples, min_gap_ms=0.5))
        tone, after = segs
        self.assertTone(samples, tone, 1308, 1019)
        self.assertEqual(aa.peak(samples, tone.start, tone.end), TONE_PEAK, "nothing mixed into the tone")
        self.assertGreaterEqual(after.start, tone.end)
        self.assertAlmostEqual(after.length_ms, 100, delta=1.0)
        began, returned = map(float, lines[1].split()[:2])
        # As long as the tone by the clock (the printed times are rounded to 0.1 ms), and no more.
        self.assertGreaterEqual(returned - began, 1018.9, lines[1])
        self.assertLess(returned - began, 1019 + 200, lines[1])

    def test_a_slow_device_never_cuts_a_tone_short_nor_holds_the_caller(self):
        # 50 ms for every buffer of 20 ms: the device keeps taking samples, only slowly, like one on a busy
        # machine. Note 1088: 1308 Hz for 119 ms, which takes this device 300 ms.
        samples, lines, _ = self.probe("wait", 300, "ntspk", 1088, "wait", 2500, SDL_DISKAUDIODELAY="50")
        segs = aa.segments(samples)
        self.assertEqual(len(segs), 1, self.describe(samples))
        self.assertTone(samples, segs[0], 1308, 119)
        began, returned = map(float, lines[1].split()[:2])
        self.assertGreaterEqual(returned - began, 118.9, lines[1])
        self.assertLess(returned - began, 119 + 200, "the caller does not wait for the slow device")

    def test_memory_images_play_sample_for_sample(self):
        for rate, bits in [(48000, 16), (44100, 16), (22050, 8), (8000, 8)]:
            with self.subTest(rate=rate, bits=bits):
                values = test_signal(rate, 200)
                image = self.path(f"image{rate}.wav")
                with open(image, "wb") as f:
                    f.write(wav_bytes(values, rate, bits))
                samples, _, _ = self.probe("memory", image, "wait", 800)
                start = next(i for i, v in enumerate(samples) if v != 0)
                played = samples[start:]
                while played and played[-1] == 0:
                    played.pop()
                if bits == 8:
                    values = [(max(0, min(255, round(128 + 127 * v))) - 128) / 128 for v in values]
                if rate == aa.CAPTURE_RATE:
                    self.assertEqual(played, as16(values))
                    continue
                expected = [32767 * v for v in resample(values, rate)]
                self.assertAlmostEqual(len(played), len(expected), delta=48 * 2)
                # Find the converter's delay (a few samples at most), then compare.
                best = max(range(-8, 9), key=lambda d: correlation(played[max(d, 0):], expected[max(-d, 0):]))
                c = correlation(played[max(best, 0):], expected[max(-best, 0):])
                self.assertGreater(c, 0.995, f"delay {best}")
                level = math.sqrt(sum(v * v for v in played) / len(played))
                wanted = math.sqrt(sum(v * v for v in expected) / len(expected))
                self.assertAlmostEqual(level / wanted, 1.0, delta=0.03, msg="played at the image's own level")

    def test_a_second_request_cuts_off_the_first_and_stop_silences(self):
        # The chord lasts 1131 ms; after 300 ms the pop replaces it, and the stop ends a second chord.
        samples, lines, _ = self.probe("sound", 102, "wait", 300, "sound", 108, "wait", 500,
                                       "sound", 102, "wait", 200, "stop", "wait", 600, "stop", "wait", 50)
        segs = aa.segments(samples, min_gap_ms=50)
        listing = self.describe(samples, min_gap_ms=50) + "\n" + "\n".join(lines)
        self.assertEqual(len(segs), 2, listing)
        cut, stopped = segs
        called = [float(line.split()[0]) for line in lines]
        # No longer than the time between the requests, plus the pop. The disk driver keeps time only
        # roughly, and falls behind on a busy machine, so the capture may hold less.
        until_pop, until_stop = called[2] - called[0], called[6] - called[4]
        self.assertTrue(100 <= cut.length_ms <= until_pop + 42 + 30, listing)
        self.assertTrue(100 <= stopped.length_ms <= until_stop + 30, listing)
        # The pop's first samples follow straight on the chord.
        tail = samples[cut.end - int(0.045 * aa.CAPTURE_RATE):cut.end]
        self.assertGreater(aa.peak(tail), 8000)

    def test_unplayable_files_give_the_default_sound(self):
        folder = self.path("folder.wav")
        os.mkdir(folder)
        fifo = self.path("fifo.wav")
        os.mkfifo(fifo)
        text = self.path("text.wav")
        with open(text, "w") as f:
            f.write("not a wave\n")
        huge = self.path("huge.wav")
        with open(huge, "wb") as f:
            f.write(wav_bytes(test_signal(48000, 10), 48000, 16))
            f.truncate(64 * 1024 * 1024 + 1)  # sparse, one byte over the cap
        broken = self.path("broken.wav")
        with open(broken, "wb") as f:
            f.write(wav_bytes(test_signal(48000, 10), 48000, 16)[:40])
        paths = [self.path("missing.wav"), folder, fifo, text, huge, broken]
        if os.geteuid() == 0:
            # A device like /dev/zero (1,5), made here rather than pointing at the real one.
            zero = self.path("zero.wav")
            os.mknod(zero, 0o600 | stat.S_IFCHR, os.makedev(1, 5))
            paths.append(zero)
        paths.append("")
        commands = []
        for p in paths:
            commands += ["file", p, "wait", 1200]
        samples, lines, err = self.probe(*commands)
        # Each refusal is said once, on one line that names the file; the size limit is named too.
        for p in paths[:-1]:
            self.assertEqual(err.count(f"the sound file {p} "), 1, err)
        self.assertIn(f"the sound file {huge} is larger than 64 MiB, the limit for sound files", err)
        segs = aa.segments(samples, min_gap_ms=50)
        self.assertEqual(len(segs), len(paths), self.describe(samples, min_gap_ms=50))
        for p, seg, line in zip(paths, segs, lines[::2]):
            with self.subTest(path=p):
                # The chime: 988 Hz, then 784 Hz, 320 ms in all.
                self.assertAlmostEqual(seg.length_ms, 320, delta=5)
                first = aa.zero_crossing_frequency(samples, aa.CAPTURE_RATE, seg.start + 480, seg.start + 5760)
                second = aa.zero_crossing_frequency(samples, aa.CAPTURE_RATE, seg.start + 6720, seg.start + 14400)
                self.assertAlmostEqual(first, 988, delta=15)
                self.assertAlmostEqual(second, 784, delta=15)
                began, returned = map(float, line.split()[:2])
                self.assertLess(returned - began, 2000, "returned at once, even for a FIFO: " + line)

    def test_wave_files_in_other_encodings_play(self):
        source = self.path("source.wav")
        with open(source, "wb") as f:
            f.write(wav_bytes([0.5 * math.sin(2 * math.pi * 440 * i / 44100) for i in range(44100 * 3 // 10)],
                              44100, 16))
        encodings = {"ima-adpcm": ["-e", "ima-adpcm", "-r", "22050"], "mu-law": ["-e", "mu-law", "-r", "8000"],
                     "float-stereo": ["-e", "floating-point", "-b", "32", "-c", "2"],
                     "ms-adpcm": ["-e", "ms-adpcm"]}
        commands = []
        for name, options in encodings.items():
            subprocess.run(["sox", source, *options, self.path(name + ".wav")], check=True, timeout=60)
            commands += ["file", self.path(name + ".wav"), "wait", 1200]
        samples, _, _ = self.probe(*commands)
        segs = aa.segments(samples, min_gap_ms=50)
        self.assertEqual(len(segs), len(encodings), self.describe(samples, min_gap_ms=50))
        for name, seg in zip(encodings, segs):
            with self.subTest(encoding=name):
                self.assertAlmostEqual(aa.segment_frequency(samples, seg), 440, delta=5)
                self.assertAlmostEqual(seg.length_ms, 300, delta=5)

    def test_embedded_sounds_and_unknown_ids(self):
        # 103 then the unknown 100 plays the click once: a missing id never replays the sound before.
        samples, _, _ = self.probe("sound", 100, "wait", 200, "sound", 999, "wait", 600, "sound", 101, "wait", 1200,
                                   "sound", 103, "wait", 300, "sound", 100, "wait", 300)
        segs = aa.segments(samples, min_gap_ms=30)
        self.assertEqual(len(segs), 3, self.describe(samples, min_gap_ms=30))
        about, beep, click = segs
        for sound_id, seg in (999, about), (101, beep), (103, click):
            # As long as the sound itself is above the same threshold.
            values, rate = aa.read_wav(os.path.join(SOUNDS, f"{sound_id}.wav"))
            own = aa.segments(values, rate, min_gap_ms=30)
            self.assertEqual(len(own), 1)
            self.assertAlmostEqual(seg.length_ms, own[0].length_ms, delta=1.5, msg=sound_id)
        self.assertAlmostEqual(aa.segment_frequency(samples, beep), 880, delta=10)
        self.assertLess(about.start_ms, 250, "the first request after start is not held back")

    def test_without_an_audio_device_everything_runs_on_in_silence(self):
        _, lines, err = self.probe("ntspk", 10088, "sound", 103, "file", "/nonexistent.wav", "ntspk", 288,
                                   "playspk", 288, "stop", driver="no-such-driver")
        self.assertEqual(len(lines), 6)
        self.assertEqual(err.count("no audio device"), 1, err)
        # A tone nobody can hear still lasts its length by the clock; everything else returns at once.
        began, returned = map(float, lines[0].split()[:2])
        self.assertGreaterEqual(returned - began, 1018.9, lines[0])
        self.assertLess(returned - began, 1019 + 200, lines[0])
        others = [float(b) - float(a) for a, b in (line.split()[:2] for line in lines[1:3] + lines[5:])]
        self.assertLess(max(others), 200, lines)


if __name__ == "__main__":
    unittest.main()
