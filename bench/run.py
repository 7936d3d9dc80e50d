#!/usr/bin/env python3
"""Runs Lumitap and its floors side by side on a private X server and sound server, and prints one table.

The floor of the colour and start-up rows is a minimal Qt window doing the same job
(bench/qtfloor.cpp); the raw Xlib window (bench/xlibfloor.c) is measured beside it for
reference. The floor of the sound rows is that Xlib window writing the same sound to
its own PulseAudio stream; under load, a plain client (pacat) playing the same tone is
the floor of whole tones. Each measurement alternates blocks of the floors and of
Lumitap, so a change in the machine's load during the run falls on all alike.
"""
import argparse
import array
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent

COLOUR_ONLY = "[Settings]\nPCSpeaker=False\nSoundCard=False\n"
LONG_TONE = "[Settings]\nPCSpeaker=True\nSoundCard=False\nDuration=100\n"
SPEAKER = "[Settings]\nPCSpeaker=True\nSoundCard=False\n"
CLICK = "[Settings]\nPCSpeaker=False\nSoundCard=True\n"
DEFAULT_TONE = (1308, 39)  # Frequency 88 and Duration 2: the tone a key sounds by default
CLICK_SOUND = 103
# Each sound goes to the server as it starts, behind 3 ms of silence (see src/platform/audio/pulseoutput.cpp).
SOUND_GOAL_MS = 10
HOGS = 2  # busy processes, one per core of the build machine
# A run of silent samples this long inside a tone (0.5 ms) is a gap, heard as a crackle;
# silence this long (20 ms) ends a tone.
GAP_SAMPLES = 24
TONE_END_SAMPLES = 960


def load_average():
    return os.getloadavg()[0]


class Servers:
    """A private Xvfb and PulseAudio (a 48 kHz mono null sink), torn down on exit."""

    def __init__(self, workdir: Path):
        self.procs = []
        self.sink_fast = False
        read_end, write_end = os.pipe()
        self.procs.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write_end)
        with os.fdopen(read_end) as f:
            display = f.readline().strip()
        if not display:
            raise SystemExit("Xvfb did not start")
        self.display = ":" + display

        pulse_home = workdir / "pulse"
        pulse_home.mkdir()
        socket = pulse_home / "native"
        (pulse_home / "client.conf").write_text("autospawn = no\n")
        pulse_env = dict(os.environ, HOME=str(pulse_home), XDG_RUNTIME_DIR=str(pulse_home),
                         XDG_CONFIG_HOME=str(pulse_home))
        pulse_env.pop("DISPLAY", None)
        # -n: no default configuration, only the two modules below. As root PulseAudio warns and goes on.
        self.procs.append(subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--log-target=stderr", "--log-level=error",
             "--load=module-null-sink sink_name=bench rate=48000 channels=1 format=s16le",
             f"--load=module-native-protocol-unix socket={socket} auth-anonymous=1"],
            env=pulse_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=pulse_home))
        deadline = time.monotonic() + 10
        while not socket.exists():
            if time.monotonic() > deadline or self.procs[-1].poll() is not None:
                raise SystemExit("PulseAudio did not start")
            time.sleep(0.05)

        runtime = workdir / "runtime"
        runtime.mkdir(mode=0o700)
        self.env = dict(os.environ, DISPLAY=self.display, PULSE_SERVER=f"unix:{socket}",
                        PULSE_CLIENTCONFIG=str(pulse_home / "client.conf"), SDL_AUDIODRIVER="pulseaudio",
                        XDG_RUNTIME_DIR=str(runtime))
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("QT_QPA_PLATFORM", None)

    def keep_sink_fast(self):
        """Holds the null sink at a 2 ms block for the rest of the run.

        Without a listener the sink mixes 2 s ahead; a new recording would then get
        nothing until the clock caught up, and sound written meanwhile would be
        rewound into audio already mixed. A steady low-latency listener on its
        monitor keeps it mixing in small blocks, the way a sound card would play.
        """
        if self.sink_fast:
            return
        self.sink_fast = True
        self.procs.append(subprocess.Popen(["parec", "-d", "bench.monitor", "--latency-msec=2", "--raw"],
                                           env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(2.5)

    def record(self, monitor, path):
        """A steady listener on a monitor writing raw 48 kHz mono samples to path; returns the process."""
        return subprocess.Popen(["parec", "-d", monitor, "--raw", "--format=s16le", "--rate=48000", "--channels=1",
                                 "--latency-msec=10", str(path)], env=self.env, stderr=subprocess.DEVNULL)

    def close(self):
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()


class Bench:
    def __init__(self, build: Path, servers: Servers, workdir: Path, scale: float):
        self.build = build
        self.servers = servers
        self.workdir = workdir
        self.scale = scale
        self.configs = 0
        self.size = None

    def count(self, n):
        return max(2, round(n * self.scale))

    def config(self, text):
        """A fresh XDG_CONFIG_HOME holding that settings file (none when text is None)."""
        self.configs += 1
        home = self.workdir / f"config{self.configs}"
        (home / "Lumitap").mkdir(parents=True)
        if text is not None:
            (home / "Lumitap" / "Lumitap.conf").write_text(text)
        return home

    def probe(self, mode, command, settings=None, options=()):
        env = dict(self.servers.env)
        env["XDG_CONFIG_HOME"] = str(self.config(settings))
        result = subprocess.run([str(self.build / "bench" / "probe"), mode, *map(str, options), "--", *command],
                                env=env, stdout=subprocess.PIPE, text=True, timeout=600)
        lines = [line.split() for line in result.stdout.splitlines()]
        for words in lines:
            if words[0] == "size":
                self.size = (int(words[1]), int(words[2]))
            elif words[0] == "miss":
                print(f"  {command[0]}: no {' '.join(words[1:])}", file=sys.stderr)
        return lines

    def lumitap(self):
        return [str(self.build / "lumitap")]

    def xlib_floor(self, *sound):
        return [str(self.build / "bench" / "xlibfloor"), *map(str, self.size), *map(str, sound)]

    def qt_floor(self):
        return [str(self.build / "bench" / "qtfloor"), *map(str, self.size)]

    def alternate(self, blocks, runners):
        """Runs each of `runners` `blocks` times, rotating which goes first."""
        for i in range(blocks):
            for j in range(len(runners)):
                runners[(i + j) % len(runners)]()

    def colour(self, settings, presses, hold, gap, lumitap_options=()):
        """lumitap_options: Lumitap's command-line options, whose main window is measured."""
        blocks = 4
        per_block = max(1, -(-self.count(presses) // blocks))
        samples = {who: {"press": [], "release": []} for who in ("xlib", "floor", "lumitap")}

        def run(who, command, cfg, title=()):
            options = ["--presses", per_block, "--hold", *hold, "--gap", *gap, *title]
            for words in self.probe("colour", command, cfg, options):
                if words[0] in ("press", "release"):
                    samples[who][words[0]].append(float(words[1]))

        self.alternate(blocks, [lambda: run("floor", self.qt_floor(), None),
                                lambda: run("xlib", self.xlib_floor(), None),
                                lambda: run("lumitap", self.lumitap() + list(lumitap_options), settings,
                                            ["--title", "Lumitap 1.3"])])
        return samples

    def startup(self, starts, quick_starts):
        """`starts` give every figure; `quick_starts` more, ended once the window showed, add start-up times.

        A start-up time varies by tens of percent from one start to the next on a
        busy machine, far more than the memory does; the quick starts make its
        median steady at little cost.
        """
        samples = {who: {"startup": [], "hwm": [], "idle": []} for who in ("floor", "lumitap")}

        def run(who, command, full):
            for words in self.probe("startup", command, options=["--idle", 1000] if full else ["--settle", 0]):
                if words[0] == "startup" or (full and words[0] in ("hwm", "idle")):
                    samples[who][words[0]].append(float(words[1]))

        for n, full in ((starts, True), (quick_starts, False)):
            self.alternate(self.count(n), [lambda: run("floor", self.qt_floor(), full),
                                           lambda: run("lumitap", self.lumitap(), full)])
        return samples

    def sound(self, settings, floor_sound, starts, presses, gap):
        samples = {"floor": {"first": [], "later": []}, "lumitap": {"first": [], "later": []}}

        def run(who, command, cfg):
            options = ["--source", "bench.monitor", "--presses", presses, "--hold", 40, 80, "--gap", *gap]
            for words in self.probe("sound", command, cfg, options):
                if words[0] == "sound":
                    samples[who][words[1]].append(float(words[2]))

        self.alternate(self.count(starts), [lambda: run("floor", self.xlib_floor(*floor_sound), None),
                                            lambda: run("lumitap", self.lumitap(), settings)])
        return samples


def square_tone(hz, ms, rate=48000, amplitude=9000):
    """The default tone as a plain client plays it: raw 48 kHz mono samples."""
    samples = array.array("h", (amplitude if (i * hz / rate) % 1.0 < 0.5 else -amplitude
                                for i in range(ms * rate // 1000)))
    return samples.tobytes()


def count_whole_tones(path):
    """(tones, tones without a silent gap inside) in a raw recording."""
    samples = array.array("h")
    with open(path, "rb") as f:
        data = f.read()
    samples.frombytes(data[: len(data) - len(data) % 2])
    tones = whole = 0
    in_tone, broken, silent = False, False, 0
    for v in samples:
        if v:
            if not in_tone:
                in_tone, broken = True, False
            elif silent >= GAP_SAMPLES:
                broken = True
            silent = 0
        elif in_tone:
            silent += 1
            if silent >= TONE_END_SAMPLES:
                tones, whole = tones + 1, whole + (not broken)
                in_tone, silent = False, 0
    if in_tone:
        tones, whole = tones + 1, whole + (not broken)
    return tones, whole


class Hogs:
    """Busy processes for the length of a with block, as other programs keeping the cores busy."""

    def __enter__(self):
        self.procs = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(HOGS)]
        return self

    def __exit__(self, *exc):
        for p in self.procs:
            p.kill()
            p.wait()


def whole_tones_under_load(bench, starts, presses):
    """Lumitap's tones and a plain client's, both with HOGS busy processes, in the same blocks.

    Returns the key-to-tone delays of Lumitap and of the Xlib floor, and the counts
    (tones, whole tones) of Lumitap and of pacat playing the same tone to a sink of its own.
    """
    servers = bench.servers
    subprocess.run(["pactl", "load-module", "module-null-sink", "sink_name=plain", "rate=48000", "channels=1"],
                   env=servers.env, stdout=subprocess.DEVNULL, check=True)
    tone = bench.workdir / "tone.raw"
    tone.write_bytes(square_tone(*DEFAULT_TONE))
    plain_recording = bench.workdir / "plain.raw"
    plain_recorder = servers.record("plain.monitor", plain_recording)
    time.sleep(2.5)  # the new sink settles to its listener's pace
    delays = {"lumitap": [], "floor": []}
    counts = {"lumitap": [0, 0], "plain": [0, 0]}
    options = ["--source", "bench.monitor", "--presses", presses, "--hold", 40, 80, "--gap", 40, 300]

    def floor():
        for words in bench.probe("sound", bench.xlib_floor(*["--tone", *DEFAULT_TONE]), None, options):
            if words[0] == "sound":
                delays["floor"].append(float(words[2]))

    def lumitap():
        recording = bench.workdir / f"lumitap{len(delays['lumitap'])}.raw"
        recorder = servers.record("bench.monitor", recording)
        plain = subprocess.Popen(["sh", "-c", f"while :; do pacat --raw --format=s16le --rate=48000 --channels=1 "
                                              f"-d plain {tone}; sleep 0.1; done"], env=servers.env,
                                 stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            for words in bench.probe("sound", bench.lumitap(), SPEAKER, options):
                if words[0] == "sound":
                    delays["lumitap"].append(float(words[2]))
        finally:
            os.killpg(plain.pid, signal.SIGTERM)
            plain.wait()
            recorder.terminate()
            recorder.wait()
        for i, n in enumerate(count_whole_tones(recording)):
            counts["lumitap"][i] += n

    with Hogs():
        bench.alternate(bench.count(starts), [floor, lumitap])
    time.sleep(0.5)  # the plain client's last tone reaches its recording
    plain_recorder.terminate()
    plain_recorder.wait()
    counts["plain"] = list(count_whole_tones(plain_recording))
    return delays, counts


def percentile(values, p):
    values = sorted(values)
    if not values:
        return float("nan")
    k = (len(values) - 1) * p / 100
    lo = int(k)
    hi = min(lo + 1, len(values) - 1)
    return values[lo] + (values[hi] - values[lo]) * (k - lo)


def spread(values, unit="ms", digits=2):
    if not values:
        return "n/a"
    return (f"{statistics.median(values):.{digits}f} {unit} "
            f"({percentile(values, 10):.{digits}f}–{percentile(values, 90):.{digits}f}, n={len(values)})")


class Table:
    def __init__(self):
        self.rows = []

    def ratio(self, what, floor_name, lumitap, floor, goal, unit="ms", digits=2, reference=None):
        """Lumitap's median over the floor's; `reference` = (name, samples) adds another program's median."""
        if lumitap and floor:
            r = statistics.median(lumitap) / statistics.median(floor)
            verdict = "met" if r <= goal else "missed"
            figure = f"{r:.2f}×"
        else:
            figure, verdict = "n/a", "not measured"
        if reference and reference[1]:
            figure += f" ({reference[0]} {statistics.median(reference[1]):.{digits}f} {unit})"
        self.rows.append((what, spread(lumitap, unit, digits), floor_name, spread(floor, unit, digits), figure,
                          f"≤ {goal}× {verdict}"))

    def difference(self, what, floor_name, lumitap, floor, goal_ms, worst=False):
        if lumitap and floor:
            pick = max if worst else statistics.median
            d = pick(lumitap) - pick(floor)
            verdict = "met" if d <= goal_ms else "missed"
            figure = f"{d:+.1f} ms"
        else:
            figure, verdict = "n/a", "not measured"
        if worst:
            a = f"worst {max(lumitap):.1f} ms" if lumitap else "n/a"
            b = f"worst {max(floor):.1f} ms" if floor else "n/a"
        else:
            a, b = spread(lumitap, digits=1), spread(floor, digits=1)
        self.rows.append((what, a, floor_name, b, figure, f"≤ +{goal_ms} ms {verdict}"))

    def share(self, what, floor_name, lumitap, floor, goal_percent):
        """Counts (of, count) of Lumitap and of its floor as shares in percent."""
        def text(counts):
            of, count = counts
            return f"{100 * count / of:.0f} % ({count} of {of})" if of else "n/a"
        met = lumitap[0] and 100 * lumitap[1] / lumitap[0] >= goal_percent
        self.rows.append((what, text(lumitap), floor_name, text(floor), "",
                          f"{goal_percent} % {'met' if met else 'missed'}"))

    def information(self, what, floor_name, lumitap, floor):
        self.rows.append((what, spread(lumitap, "%", 1), floor_name, spread(floor, "%", 1), "", "for information"))

    def print(self):
        header = ("measure", "Lumitap: median (p10–p90)", "floor", "floor: median (p10–p90)", "ratio / diff",
                  "goal")
        rows = [header] + self.rows
        widths = [max(len(r[i]) for r in rows) for i in range(len(header))]

        def line(r):
            return "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"

        print(line(header))
        print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
        for r in self.rows:
            print(line(r))


def find_click(build: Path):
    """The embedded click's wave file in the sources the build was made from."""
    sources = ROOT
    cache = build / "CMakeCache.txt"
    if cache.is_file():
        for line in cache.read_text().splitlines():
            if line.startswith("CMAKE_HOME_DIRECTORY:"):
                sources = Path(line.split("=", 1)[1])
    candidate = sources / "resources" / "sounds" / f"{CLICK_SOUND}.wav"
    return candidate if candidate.is_file() else None


QT_WINDOW = "Qt window"
SOUND_FLOOR = "Xlib + PulseAudio"


def colour_rows(table, s, press, release):
    for kind, what in (("press", press), ("release", release)):
        table.ratio(what, QT_WINDOW, s["lumitap"][kind], s["floor"][kind], 1.15,
                    reference=("Xlib window", s["xlib"][kind]))


def measure_colour(bench, table):
    print(f"key to colour, audio off ({bench.size[0]}×{bench.size[1]} window)...", file=sys.stderr)
    s = bench.colour(COLOUR_ONLY, 60, hold=(30, 80), gap=(50, 150))
    colour_rows(table, s, "key press → highlight colour, audio off", "key release → normal colour, audio off")


def measure_map_colour(bench, table):
    # The key map open beside the main window, marking every key the probe presses.
    print("key to colour, key map open...", file=sys.stderr)
    s = bench.colour(COLOUR_ONLY, 60, hold=(30, 80), gap=(50, 150), lumitap_options=["--map"])
    colour_rows(table, s, "key press → highlight colour, key map open", "key release → normal colour, key map open")


def measure_tone_colour(bench, table):
    # The tone holds Lumitap's only thread for a second, so a release during it shows
    # when the tone ends, as intended: keys are released after the tone.
    print("key to colour, one-second tone...", file=sys.stderr)
    s = bench.colour(LONG_TONE, 52, hold=(1100, 1200), gap=(50, 150))
    colour_rows(table, s, "key press → highlight colour, 1 s tone", "key release after the tone → normal colour")


def measure_startup(bench, table):
    print("start-up...", file=sys.stderr)
    s = bench.startup(15, 45)
    table.ratio("exec → first pixel in the normal colour", QT_WINDOW, s["lumitap"]["startup"],
                s["floor"]["startup"], 1.1, digits=1)
    table.ratio("peak resident memory (VmHWM)", QT_WINDOW, [v / 1024 for v in s["lumitap"]["hwm"]],
                [v / 1024 for v in s["floor"]["hwm"]], 1.3, unit="MiB", digits=1)
    table.information("CPU while idle (% of one core)", QT_WINDOW, s["lumitap"]["idle"], s["floor"]["idle"])


def measure_sound(bench, table):
    bench.servers.keep_sink_fast()
    click = find_click(bench.build)
    kinds = [("tone", SPEAKER, ["--tone", *DEFAULT_TONE])]
    if click:
        kinds.append(("click", CLICK, ["--wave", click]))
    else:
        print(f"  no resources/sounds/{CLICK_SOUND}.wav in the sources: click not measured", file=sys.stderr)
    for name, settings, floor_sound in kinds:
        print(f"sound: {name}...", file=sys.stderr)
        # Presses 80 to 380 ms apart: the 39 ms tone or 34 ms click before has ended,
        # so its tail cannot be taken for the next onset, yet some follow it closely.
        s = bench.sound(settings, floor_sound, 10, 6, gap=(40, 300))
        lumitap, floor = s["lumitap"], s["floor"]
        table.difference(f"key press → {name}, first after start", SOUND_FLOOR, lumitap["first"], floor["first"],
                         SOUND_GOAL_MS)
        table.difference(f"key press → {name}, later presses", SOUND_FLOOR, lumitap["later"], floor["later"],
                         SOUND_GOAL_MS)
        table.difference(f"key press → {name}, worst press", SOUND_FLOOR, lumitap["first"] + lumitap["later"],
                         floor["first"] + floor["later"], SOUND_GOAL_MS, worst=True)


def measure_whole_tones(bench, table):
    print(f"sound: tones with {HOGS} CPU hogs...", file=sys.stderr)
    bench.servers.keep_sink_fast()
    delays, counts = whole_tones_under_load(bench, 10, 6)
    table.share(f"tones without a gap inside, {HOGS} CPU hogs", "pacat, same tone", counts["lumitap"],
                counts["plain"], 100)
    table.difference(f"key press → tone, {HOGS} CPU hogs", SOUND_FLOOR, delays["lumitap"], delays["floor"],
                     SOUND_GOAL_MS)


SECTIONS = {"colour": measure_colour, "map": measure_map_colour, "tone": measure_tone_colour, "startup": measure_startup,
            "sound": measure_sound, "whole": measure_whole_tones}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default=str(ROOT / "build"), help="build directory (default: build/)")
    parser.add_argument("--scale", type=float, default=1.0, help="multiply every sample count (e.g. 0.2 for a quick look)")
    parser.add_argument("--only", nargs="+", choices=SECTIONS, default=list(SECTIONS), help="measure only these")
    args = parser.parse_args()
    build = Path(args.build).resolve()

    workdir = Path(tempfile.mkdtemp(prefix="lumitap-bench."))
    servers = Servers(workdir)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    table = Table()
    load_before = load_average()
    started = time.monotonic()
    try:
        bench = Bench(build, servers, workdir, args.scale)
        bench.probe("startup", bench.lumitap(), options=["--settle", 0])  # learns the size
        if not bench.size:
            raise SystemExit("Lumitap did not show its window")
        # Every program once before any is measured, so that none pays alone for
        # loading its libraries from disk.
        bench.probe("startup", bench.qt_floor(), options=["--settle", 0])
        bench.probe("startup", bench.xlib_floor(), options=["--settle", 0])
        for name in args.only:
            SECTIONS[name](bench, table)
    finally:
        servers.close()
        shutil.rmtree(workdir, ignore_errors=True)

    print()
    print(f"Lumitap against its floors on {os.cpu_count()} cores, load average {load_before:.2f} before and "
          f"{load_average():.2f} after, {time.monotonic() - started:.0f} s")
    print()
    table.print()


if __name__ == "__main__":
    main()
