"""A sound server of a test's own, PulseAudio or PipeWire (with WirePlumber and
pipewire-pulse, as desktops run it): a 48 kHz mono null sink, a PulseAudio
socket in the test's folder, and a recorder on the sink's monitor. The server
can be killed, started again on the same socket, frozen and thawed, as a
desktop's sound server may be. Everything it keeps goes into the given folder."""

import os
import signal
import subprocess

import audio_analysis as aa
from harness import _end, require, wait_until  # noqa: F401 (require: for the tests)

SINK = "lumitap_test"


class PulseServer:
    NAME = "PulseAudio"
    TOOLS = ("pulseaudio", "pactl", "parec")

    def __init__(self, folder):
        self.dir = folder
        self.socket = os.path.join(folder, "native")
        self.script = os.path.join(folder, "default.pa")
        with open(self.script, "w") as f:
            f.write(f"load-module module-null-sink sink_name={SINK} rate=48000 channels=1\n"
                    f"set-default-sink {SINK}\n"
                    f"load-module module-native-protocol-unix auth-anonymous=1 socket={self.socket}\n")
        self.env = dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=folder, XDG_CONFIG_HOME=folder,
                        PULSE_RUNTIME_PATH=folder, PULSE_STATE_PATH=folder, PULSE_SERVER="unix:" + self.socket)
        self.env.pop("DISPLAY", None)
        self.proc = None
        self.recorder = None
        self.recording = None
        self._log = open(os.path.join(folder, "server.log"), "a")
        self._recordings = 0

    def client_env(self):
        """What a client of this server needs in its environment (SDL's PulseAudio back end included)."""
        return {k: self.env[k] for k in ("HOME", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "PULSE_SERVER")
                if k in self.env} | {"SDL_AUDIODRIVER": "pulseaudio"}

    def start(self):
        """Starts the server and waits until it answers."""
        self.proc = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
             "--system=no", "--disable-shm=yes", "--log-target=stderr", "-F", self.script],
            env=self.env, stdout=subprocess.DEVNULL, stderr=self._log)
        wait_until(self.answers, 20, "the sound server")

    def answers(self):
        if self.proc.poll() is not None:
            raise AssertionError(f"the sound server ended with {self.proc.returncode}")
        return subprocess.run(["pactl", "info"], env=self.env, capture_output=True, timeout=20).returncode == 0

    def kill(self):
        """Ends the server at once, as a crash would; its recorder ends with it."""
        self.proc.kill()
        self.proc.wait(10)
        if self.recorder:
            _end(self.recorder)
            self.recorder = None

    def freeze(self):
        self.proc.send_signal(signal.SIGSTOP)

    def thaw(self):
        self.proc.send_signal(signal.SIGCONT)

    def record(self):
        """Starts a steady listener on the sink's monitor (an idle null sink mixes seconds ahead); returns its file."""
        if self.recorder:
            _end(self.recorder)
        self._recordings += 1
        path = os.path.join(self.dir, f"monitor{self._recordings}.raw")
        self.recorder = subprocess.Popen(
            ["parec", "-d", SINK + ".monitor", "--raw", "--format=s16le", f"--rate={aa.CAPTURE_RATE}",
             f"--channels={aa.CAPTURE_CHANNELS}", "--latency-msec=50", path],
            env=self.env, stderr=subprocess.DEVNULL)
        wait_until(lambda: os.path.exists(path) and os.path.getsize(path) > 4800, 20, "the monitor to record")
        self.recording = path
        return path

    def tones(self, hz, since_sample=0):
        """Sounds of about hz in the current recording, after the given sample."""
        try:
            samples = aa.read_raw(self.recording)
        except FileNotFoundError:
            return []
        return [s for s in aa.segments(samples) if s.start >= since_sample and
                abs(aa.segment_frequency(samples, s) - hz) < hz * 0.02]

    def recorded_samples(self):
        return os.path.getsize(self.recording) // aa.CAPTURE_SAMPLE_BYTES if self.recording else 0

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.thaw()  # a frozen server would not hear the end
        for p in (self.recorder, self.proc):
            if p:
                _end(p)
        self._log.close()


class PipeWireServer(PulseServer):
    """PipeWire, WirePlumber and pipewire-pulse on a D-Bus session bus of their own. Killing, freezing and
    starting again concern pipewire-pulse, the part a PulseAudio client talks to; the null sink is made
    through it, so it goes and comes with it."""

    NAME = "PipeWire"
    TOOLS = ("pipewire", "wireplumber", "pipewire-pulse", "dbus-daemon", "pactl", "parec")

    def __init__(self, folder):
        super().__init__(folder)
        self.socket = os.path.join(folder, "pulse", "native")
        self.env["PULSE_SERVER"] = "unix:" + self.socket
        self.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(folder, "bus")
        self.env.pop("PULSE_RUNTIME_PATH")  # pipewire-pulse makes its socket under XDG_RUNTIME_DIR/pulse
        self.graph = []  # the session bus, pipewire and wireplumber, which stay up

    def start(self):
        if not self.graph:
            bus = os.path.join(self.dir, "bus")
            self.graph.append(subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus],
                                               env=self.env, stdout=subprocess.DEVNULL, stderr=self._log))
            wait_until(lambda: os.path.exists(bus), 20, "the session bus")
            for program, ready in (("pipewire", os.path.join(self.dir, "pipewire-0")), ("wireplumber", None)):
                self.graph.append(subprocess.Popen([program], env=self.env, stdout=subprocess.DEVNULL,
                                                   stderr=self._log))
                # The session manager gives up at once when PipeWire does not answer yet.
                if ready:
                    wait_until(lambda: os.path.exists(ready), 20, f"{program}'s socket")
        self.proc = subprocess.Popen(["pipewire-pulse"], env=self.env, stdout=subprocess.DEVNULL, stderr=self._log)
        wait_until(self.answers, 20, "the sound server")
        # The session manager must be up for the sink's streams to be linked.
        wait_until(lambda: all(p.poll() is None for p in self.graph) and self._pactl(
            "load-module", "module-null-sink", f"sink_name={SINK}", "rate=48000", "channels=1"), 20,
            "the null sink")
        self._pactl("set-default-sink", SINK)

    def _pactl(self, *args):
        if any(p.poll() is not None for p in self.graph):
            raise AssertionError(f"PipeWire ended: {[p.returncode for p in self.graph]}")
        return subprocess.run(["pactl", *args], env=self.env, capture_output=True, timeout=20).returncode == 0

    def close(self):
        super().close()
        for p in reversed(self.graph):
            _end(p)


SERVERS = (PulseServer, PipeWireServer)
