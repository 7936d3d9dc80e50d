"""Tones through a real sound server, as on a desktop: a PulseAudio server, or
PipeWire with pipewire-pulse, of the test's own with a null sink, the program
connecting over its socket, and the sink's monitor recorded with parec. Each
tone arrives whole: no silent gap inside it, which would be heard as a crackle."""

import os
import signal
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import audio_analysis as aa  # noqa: E402
from harness import Lines, _end, skip_or_fail, wait_until  # noqa: E402
from pulse import PipeWireServer, PulseServer, require  # noqa: E402

BUILD_DIR = os.environ.get("LUMITAP_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
PROBE = os.path.join(BUILD_DIR, "tests", "tools", "audioprobe")
# A gap of silence this long inside a tone is heard as a crackle.
CRACKLE_MS = 0.5


class SoundServerTest:
    """The tests, for each kind of sound server (SERVER)."""

    SERVER = None

    def setUp(self):
        require(*self.SERVER.TOOLS)
        self.dir = tempfile.mkdtemp(prefix="lumitap-pulse-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.server = self.SERVER(self.dir)
        # Also when starting it fails: what did start is ended.
        self.addCleanup(self.server.close)
        self.server.start()
        self.env = self.server.env | self.server.client_env()

    def probe(self, *commands):
        done = subprocess.run([PROBE, *map(str, commands)], env=self.env, capture_output=True, text=True,
                              timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn("no audio device", done.stderr)
        return [tuple(map(float, line.split()[:2])) for line in done.stdout.splitlines()]

    def tone_problems(self):
        """Plays the presses once and lists what was wrong with what the sink heard."""
        capture = self.server.record()
        # A press at the very start, while the device still opens: its tone waits for the new stream and is
        # heard whole. Four starts, as a new stream's first milliseconds would be lost only now and then. Each
        # probe stays long enough after its tone for the server to have played it (an ending client's stream
        # goes with whatever it still holds).
        first_runs = [self.probe("ntspk", 288, "wait", 600) for _ in range(4)]
        # Presses a second apart, once the device runs, as a user makes them.
        second_run = self.probe("wait", 2000, "ntspk", 288, "wait", 1000, "ntspk", 288, "wait", 300)
        size = os.path.getsize(capture)
        wait_until(lambda: os.path.getsize(capture) > size + 9600, 10, "the recording to go on")

        samples = aa.read_raw(capture)
        segs = aa.segments(samples)
        report = f"{aa.describe(capture)}\nstarts {first_runs}\nsecond run {second_run}"
        if os.environ.get("LUMITAP_AUDIO_VERBOSE"):
            print(report)
        if len(segs) != 6:
            return [f"{len(segs)} tones instead of 6 (one at each of four starts, two later)\n{report}"]
        problems = []
        for n, seg in enumerate(segs):
            # Whole: 39 ms at 1308 Hz, every half-cycle of it.
            crossings = len(aa.zero_crossings(samples, seg.start, seg.end))
            hz = aa.steady_frequency(samples, aa.CAPTURE_RATE, seg.start, seg.end)
            if abs(crossings - 2 * 1308 * 0.039) > 2 or abs(hz - 1308) > 13 or abs(seg.length_ms - 39) > 1.5:
                problems.append(f"tone {n} not whole: {crossings} half-cycles, {hz:.0f} Hz")
            if gaps := aa.silences_inside(samples, seg, CRACKLE_MS):
                problems.append(f"tone {n} has silent gaps inside: {', '.join(f'{g:.1f}' for g in gaps)} ms")
        # The two tones of the second run lie as far apart as the presses: neither was held back.
        _, (began1, back1), _, (began2, back2), _ = second_run
        apart = segs[-1].start_ms - segs[-2].start_ms
        if abs(apart - (back2 - back1)) > 30:
            problems.append(f"tones {apart:.0f} ms apart, presses {back2 - back1:.0f} ms")
        if segs[-1].start_ms - segs[-2].end_ms < 900:
            problems.append("the two tones are not separate")
        # Every press, the first after start too, holds its caller for the tone's length by the clock, no more.
        held = [back1 - began1, back2 - began2, *(run[0][1] - run[0][0] for run in first_runs)]
        if min(held) < 38.9:
            problems.append("NtSpk returned before its tone ended")
        if max(held) > 39 + 30:
            problems.append("NtSpk held its caller longer than its tone")
        return [p + "\n" + report for p in problems]

    def assert_one_attempt_clean(self, attempt, skip_when_overloaded=False):
        """Fails with the problems attempt() returned unless one of three attempts returned none: a busy
        machine may damage one now and then, a fault of the program shows in every attempt."""
        failures = []
        for _ in range(3):
            problems = attempt()
            if not problems:
                return
            failures += problems
        load, cores = os.getloadavg()[0], os.cpu_count() or 1
        if skip_when_overloaded and load > 2 * cores:
            # Far more runnable work than cores: deadlines of a few ms are missed whatever the program does.
            skip_or_fail(f"machine overloaded (load {load:.1f} on {cores} cores); last attempt:\n{failures[-1]}")
        self.fail("\n\n".join(failures))

    def test_tones_arrive_whole_and_promptly(self):
        # With buffers of a few ms an overloaded machine can let the server run dry for a moment, which
        # damages one tone now and then.
        self.assert_one_attempt_clean(self.tone_problems, skip_when_overloaded=True)

    def held_up_tone_problems(self):
        """Holds the program up in the middle of a long tone; what was wrong with the tone the sink heard."""
        capture = self.server.record()
        since = self.server.recorded_samples()
        probe = subprocess.Popen([PROBE, "wait", "300", "beep", "1000x800", "wait", "300"], env=self.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.addCleanup(_end, probe)  # also when the attempt fails
        try:
            wait_until(lambda: self.server.tones(1000, since), 10, "the tone to begin")
            probe.send_signal(signal.SIGSTOP)
            held_at = self.server.recorded_samples()
            wait_until(lambda: self.server.recorded_samples() > held_at + aa.CAPTURE_RATE // 4, 10,
                       "the server to play on for a quarter of a second")
        finally:
            probe.send_signal(signal.SIGCONT)
        _, err = probe.communicate(timeout=30)
        self.assertEqual(probe.returncode, 0, err)
        samples = aa.read_raw(capture)
        tones = [seg for seg in aa.segments(samples) if seg.start >= since]
        report = aa.describe(capture)
        if len(tones) != 1:
            return [f"{len(tones)} tones instead of one\n{report}"]
        problems = []
        if abs(tones[0].length_ms - 800) > 2:
            problems.append(f"the tone lasts {tones[0].length_ms:.1f} ms\n{report}")
        if gaps := aa.silences_inside(samples, tones[0], CRACKLE_MS):
            problems.append(f"silent gaps inside the tone: {', '.join(f'{g:.1f}' for g in gaps)} ms\n{report}")
        return problems

    def test_a_tone_stays_whole_while_the_program_is_held_up(self):
        # A busy machine may keep the program from running for a while in the middle of a tone: the server
        # must already hold all of it, or it runs dry and the tone breaks up. The server itself may miss a
        # beat now and then on a busy machine.
        self.assert_one_attempt_clean(self.held_up_tone_problems)

    def test_tones_asked_while_the_server_is_frozen_are_not_played_when_it_is_back(self):
        # They would all come at once, long after their keys, as answers to nothing.
        capture = self.server.record()
        since = self.server.recorded_samples()
        asked = 12
        probe = subprocess.Popen([PROBE, "wait", "300", "ntspk", "288", "wait", "1500",
                                  *["ntspk", "288", "wait", "100"] * asked, "wait", "1000"],
                                 env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(_end, probe)  # also when the test fails
        out, errors = Lines(probe.stdout, "audioprobe"), Lines(probe.stderr, "audioprobe")
        try:
            wait_until(lambda: self.server.tones(1308, since), 10, "the first tone")
            self.server.freeze()
            # The probe says when each call returned: the tones of the second part are all asked for meanwhile.
            # A program that waits for the frozen server fails here within seconds.
            lines = out.wait_count(2 + 2 * asked, timeout=15)
        finally:
            self.server.thaw()
        back_at = self.server.recorded_samples()
        self.assertEqual(probe.wait(30), 0, errors.text())
        self.assertEqual(sum(" ntspk " in line for line in lines), 1 + asked, lines)
        wait_until(lambda: self.server.recorded_samples() > back_at + aa.CAPTURE_RATE // 2, 10,
                   "half a second of sound after the server is back")
        # A few, written before the frozen server could be told from a slow one, may still come.
        replayed = len(self.server.tones(1308, back_at))
        self.assertLess(replayed, asked // 2, f"{replayed} of {asked} tones played after the server was back\n"
                        + aa.describe(capture))


class PulseAudioTest(SoundServerTest, unittest.TestCase):
    SERVER = PulseServer


class PipeWireTest(SoundServerTest, unittest.TestCase):
    SERVER = PipeWireServer


if __name__ == "__main__":
    unittest.main()
