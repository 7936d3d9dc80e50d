"""Faults of the sound server and of the sound file, against the real program
and a real PulseAudio server of the test's own (and PipeWire's, for the server
going away and coming back). Whatever the sound does, a key
release is shown within the tone's length and 50 ms, and sound that went away
comes back by itself."""

import math
import os
import shutil
import struct
import tempfile
import time
import unittest

from harness import GREEN, RED, Lumitap, wait_until
from pulse import PipeWireServer, PulseServer, require

TONE_HZ = 1308  # the default settings' tone: 39 ms
TONE_MS = 39
LATE_MS = 50  # how much later than the tone's end a release may show
COMES_BACK_S = 3  # sound is heard again this soon after the server is back

# A 64 MiB wave file, the largest allowed: 480 Hz, 48 kHz, mono 16-bit, about 11 minutes.
FILE_HZ = 480
FILE_BYTES = 64 * 1024 * 1024


def write_large_wave(path):
    rate, header = 48000, 44
    data = FILE_BYTES - header
    period = b"".join(struct.pack("<h", round(12000 * math.sin(2 * math.pi * i * FILE_HZ / rate)))
                      for i in range(rate // FILE_HZ))
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", FILE_BYTES - 8) + b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt +
                b"data" + struct.pack("<I", data))
        f.write((period * (data // len(period) + 1))[:data])


def peak_kib(pid):
    """The peak resident memory of a process in KiB."""
    with open(f"/proc/{pid}/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmHWM:"))


class SoundServerFaultTest(unittest.TestCase):
    SERVER = PulseServer

    def setUp(self):
        require(*self.SERVER.TOOLS)
        self.dir = tempfile.mkdtemp(prefix="lumitap-sound-faults-")
        self.server = self.SERVER(self.dir)
        self.apps = []

    def tearDown(self):
        for app in self.apps:
            app.close()
        self.server.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def start_app(self, settings=None, driver="pulseaudio"):
        """driver: SDL's audio driver, or "" to leave SDL to find one, as where the user chose none."""
        app = Lumitap(settings or {}, extra_env=self.server.client_env() | {"SDL_AUDIODRIVER": driver}, start=False)
        self.apps.append(app)
        app.__enter__()
        app.start()
        app.wait_color(RED)
        return app

    def answer(self, app, key="a", tone_ms=TONE_MS):
        """Presses and releases a key; fails unless the release shows within the tone's length and LATE_MS."""
        app.press(key)
        app.wait_color(GREEN)
        app.release(key)
        released = time.monotonic()
        app.wait_color(RED)
        late_ms = (time.monotonic() - released) * 1000
        if os.environ.get("LUMITAP_AUDIO_VERBOSE"):
            print(f"release of {key} shown after {late_ms:.1f} ms")
        self.assertLessEqual(late_ms, tone_ms + LATE_MS, f"release of {key} shown {late_ms:.0f} ms late")
        return late_ms

    def heard_again(self, app, since_sample, hz=TONE_HZ, tone_ms=TONE_MS):
        """Presses keys until the recording holds a sound after since_sample; returns the seconds it took."""
        start = time.monotonic()

        def heard():
            if self.server.tones(hz, since_sample):
                return True
            self.answer(app, tone_ms=tone_ms)
            time.sleep(0.15)
            return False
        wait_until(heard, COMES_BACK_S + 2, "the sound to be heard again", interval=0)
        took = time.monotonic() - start
        if os.environ.get("LUMITAP_AUDIO_VERBOSE"):
            print(f"heard after {took:.2f} s")
        self.assertLessEqual(took, COMES_BACK_S, f"sound heard again only after {took:.1f} s")
        return took

    def said_once(self, app, text):
        wait_until(lambda: text in app.output(), 5, f"Lumitap to say '{text}'", interval=0.05)
        self.assertEqual(app.output().count(text), 1, app.output())

    # One row per fault -------------------------------------------------------

    def server_restarted(self):
        self.server.start()
        self.server.record()
        app = self.start_app(driver="")
        self.heard_again(app, 0)
        before = app.output().splitlines()
        self.server.kill()
        # Keys until the device has been looked for a few times (after 0.1, 0.3 and 0.7 s).
        gone = time.monotonic()
        for key in "abc":
            self.answer(app, key)
        wait_until(lambda: time.monotonic() - gone > 1 or self.answer(app) < 0, 5, "a second of keys", interval=0)
        self.server.start()
        self.server.record()
        self.heard_again(app, 0)
        self.said_once(app, "the audio device went away")
        self.said_once(app, "sound is back")
        # Nothing else: no errors of the audio library's other drivers tried meanwhile.
        self.assertEqual(len(app.output().splitlines()) - len(before), 2, app.output())

    def server_frozen(self):
        self.server.start()
        self.server.record()
        app = self.start_app()
        self.heard_again(app, 0)
        self.server.freeze()
        # Ten quick taps, then more until the program has noticed.
        for _ in range(10):
            self.answer(app)
        wait_until(lambda: "takes no more sound" in app.output() or self.answer(app) < 0, 5,
                   "Lumitap to notice the frozen server", interval=0)
        resumed_at = self.server.recorded_samples()
        self.server.thaw()
        self.heard_again(app, resumed_at)
        self.said_once(app, "takes no more sound")
        self.said_once(app, "takes sound again")

    def server_absent_at_start(self):
        app = self.start_app(driver="")
        wait_until(lambda: "no audio device" in app.output(), 10, "Lumitap to say it has no sound", interval=0.05)
        before = app.output().splitlines()
        # Keys for a second and more: the device is looked for again meanwhile, quietly.
        started = time.monotonic()
        wait_until(lambda: time.monotonic() - started > 1.2 or self.answer(app) < 0, 5, "a second of keys", interval=0)
        self.server.start()
        self.server.record()
        self.heard_again(app, 0)
        self.said_once(app, "sound is back")
        self.assertEqual(app.output().splitlines()[len(before):], [
            "Lumitap: audio device open again; sound is back."], app.output())

    def server_frozen_before_start(self):
        self.server.start()
        self.server.record()
        self.server.freeze()
        app = self.start_app()
        for _ in range(5):
            self.answer(app)
        resumed_at = self.server.recorded_samples()
        self.server.thaw()
        self.heard_again(app, resumed_at)

    def sink_not_pacing_yet(self):
        # No listener: the fresh null sink takes the first buffers at once and then waits.
        self.server.start()
        app = self.start_app({"TabDuration": "1"})
        for key in "abcd":
            self.answer(app, key)
        # An error key shows for its time (500 ms), plus the tone, not longer.
        app.press("Tab")
        app.wait_color(GREEN)
        shown = time.monotonic()
        app.release("Tab")
        app.wait_color(RED, timeout=5)
        held_ms = (time.monotonic() - shown) * 1000
        self.assertLessEqual(held_ms, 500 + TONE_MS + LATE_MS, f"Tab shown for {held_ms:.0f} ms")

    def largest_sound_file(self):
        path = os.path.join(self.dir, "large.wav")
        write_large_wave(path)
        self.server.start()
        self.server.record()
        app = self.start_app({"PCSpeaker": "False", "SoundCard": "True", "Sound": path})
        # No tone: every release shows at once, the first press's (which reads the file) too.
        for key in "abcdefgh":
            self.answer(app, key, tone_ms=0)
        self.heard_again(app, 0, hz=FILE_HZ, tone_ms=0)
        self.assertIsNone(app.proc.poll(), app.output())
        # Held once in memory as decoded, besides the file's bytes while they are decoded (a copy more made 227 MB).
        self.assertLess(peak_kib(app.proc.pid), 200 * 1024)

    ROWS = [
        ("the sound server is killed and started again on the same socket", server_restarted),
        ("the sound server is frozen and thawed while Lumitap runs", server_frozen),
        ("no sound server when Lumitap starts; it comes later", server_absent_at_start),
        ("the sound server is frozen before Lumitap starts", server_frozen_before_start),
        ("a fresh sound server whose sink has not started pacing yet", sink_not_pacing_yet),
        ("a 64 MiB wave file, the largest allowed, is the sound", largest_sound_file),
    ]

    def test_faults(self):
        for name, row in self.ROWS:
            with self.subTest(name):
                try:
                    row(self)
                finally:
                    self.tearDown()
                    self.setUp()


class PipeWireFaultTest(SoundServerFaultTest):
    """pipewire-pulse, the part of PipeWire that Lumitap talks to, going away and coming back."""

    SERVER = PipeWireServer
    ROWS = [row for row in SoundServerFaultTest.ROWS if row[1] in (SoundServerFaultTest.server_restarted,
                                                                   SoundServerFaultTest.server_absent_at_start)]


if __name__ == "__main__":
    unittest.main()
