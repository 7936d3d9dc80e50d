"""Runs the real lumitap binary under a headless KWin of its own and drives it.

    with KWin() as kwin, KWinLumitap(kwin, {"WinLock": "1"}, args=["--log=json"]) as app:
        kwin.keys(ALT, TAB)            # pressed in order, released in reverse
        kwin.settle()
        assert kwin.active() == app.proc.pid

Each KWin runs on its virtual back end with QPainter compositing, as a copy of
the installed binary: that one carries a file capability (cap_sys_resource)
which a container refuses to run, and a copy has none. It has a session bus of
its own, which its global shortcuts go through, and its own home, runtime,
config and cache folders. Keys go in through KWin's fake input protocol
(tests/tools/kwinkeys), by input event codes in KWin's own layout; KWin lets
any client use it with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1.

A KWin script of the harness's own prints to KWin's log which window becomes
active (by process id), and registers a shortcut that the harness invokes over
the bus: KWin's shortcuts fire through the bus in order, so once that one has
fired, any fired by the keys sent before has too. That is what settle() waits
for. There are no pixels: KWin's screenshot effect needs OpenGL compositing,
and even then its interface serves only programs that a desktop file names.

Every wait has a deadline and waits for a condition. Every process started here
is ended on exit. Python standard library only. Needs kwin_wayland,
dbus-daemon and dbus-send; without them a test is skipped, except in CI.
"""

import os
import shutil
import subprocess
import tempfile

from harness import HarnessError, Lines, Program, Session, binary, log_tail, require, tool, wait_until
from sway import ToolLines, end_group

OUTPUT = (1280, 800)
PROBE = "lumitap-probe:"
SYNC_SHORTCUT = "Lumitap Tests Sync"
# A global shortcut that the probe adds to KWin's own, and what it prints when it fires.
PROBE_SHORTCUT = "Meta+F12"
PROBE_FIRED = "shortcut"

# Input event codes (linux/input-event-codes.h) of the keys the tests use.
KEY_A = 30
KEY_B = 48
ALT = 56
TAB = 15
META = 125
F12 = 88

PROBE_SCRIPT = f"""
registerShortcut("{SYNC_SHORTCUT}", "{SYNC_SHORTCUT}", "", function() {{ print("{PROBE} sync"); }});
registerShortcut("Lumitap Tests Probe", "Lumitap Tests Probe", "{PROBE_SHORTCUT}",
                 function() {{ print("{PROBE} {PROBE_FIRED}"); }});
workspace.clientActivated.connect(function(window) {{ print("{PROBE} active " + (window ? window.pid : 0)); }});
"""


def require_kwin():
    """Skips the calling test where KWin cannot run at all; in CI a missing tool is a failure."""
    keys = [] if os.path.exists(tool("kwinkeys")) else ["tests/tools/kwinkeys (built with plasma-wayland-protocols)"]
    require("kwin_wayland", "dbus-daemon", "dbus-send", missing=keys)


class KWin(Session):
    """A headless KWin session with its own session bus, a keyboard on its seat and the probe script loaded."""

    def __init__(self):
        self.dir = None
        self.bus = None
        self.proc = None
        self.keyboard = None
        self.log_path = None
        self._syncs = 0
        self._scripts = 0
        self._held = set()

    def _start(self):
        require_kwin()
        self.dir = tempfile.mkdtemp(prefix="lumitap-kwin.")
        home = os.path.join(self.dir, "home")
        self.runtime = os.path.join(self.dir, "run")
        self.client_runtime = os.path.join(self.dir, "client-run")
        for path in (home, self.runtime, self.client_runtime):
            os.mkdir(path, 0o700)
        # A plain copy: without the file capability of the installed binary.
        kwin = os.path.join(self.dir, "kwin_wayland")
        shutil.copyfile(shutil.which("kwin_wayland"), kwin)
        os.chmod(kwin, 0o755)

        base = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_RUNTIME_DIR": self.runtime,
        }
        read_fd, write_fd = os.pipe()
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", f"--print-address={write_fd}"],
                                    env=base, pass_fds=(write_fd,), stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_fd)
        # The daemon says its address, or ends (which ends the stream too).
        self.bus_address = Lines(os.fdopen(read_fd), "dbus-daemon").next(20).strip()
        if not self.bus_address:
            raise HarnessError("dbus-daemon did not say its address")

        self.socket = "lumitap-kwin"
        env = dict(base, DBUS_SESSION_BUS_ADDRESS=self.bus_address, KWIN_WAYLAND_NO_PERMISSION_CHECKS="1",
                   KWIN_COMPOSE="Q")
        self.log_path = os.path.join(self.dir, "kwin.log")
        with open(self.log_path, "w") as log:
            self.proc = subprocess.Popen([kwin, "--virtual", "--socket", self.socket, "--width", str(OUTPUT[0]),
                                          "--height", str(OUTPUT[1]), "--no-lockscreen", "--no-kactivities"],
                                         env=env, cwd=self.dir, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                         start_new_session=True)
        wait_until(self._socket_ready, 30, "KWin to open its socket", interval=0.02)
        wait_until(lambda: "org.kde.kwin.Scripting" in (self._dbus("org.kde.KWin", "/Scripting",
                                                                      "org.freedesktop.DBus.Introspectable.Introspect",
                                                                      check=False) or ""),
                   30, "KWin to offer its scripting on the bus", interval=0.05)
        self.run_script(PROBE_SCRIPT, keep=True)

        self.keyboard = ToolLines([tool("kwinkeys")], self.env(), "kwinkeys")
        self.keyboard.expect("ready")

    def _socket_ready(self):
        if self.proc.poll() is not None:
            raise HarnessError(f"KWin ended while starting:\n{self.log()}")
        return os.path.exists(os.path.join(self.runtime, self.socket))

    def log(self):
        return log_tail(self.log_path, None)

    def close(self):
        if self.keyboard:
            self.keyboard.close()
        # KWin and the bus, each with what it started (Xwayland, services the bus started).
        for p in (self.proc, self.bus):
            end_group(p)
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None

    # The bus and the probe --------------------------------------------------

    def _dbus(self, service, path, method, *args, check=True):
        """Calls a method with dbus-send (args typed as it wants them, e.g. "string:x"); its reply, or None."""
        r = subprocess.run(["dbus-send", f"--bus={self.bus_address}", "--print-reply", f"--dest={service}", path,
                            method, *args], capture_output=True, text=True, timeout=20)
        if r.returncode != 0:
            if check:
                raise HarnessError(f"dbus-send {method} failed: {r.stderr.strip()}")
            return None
        return r.stdout

    def run_script(self, source, keep=False):
        """Runs a KWin script to its end; then unloaded unless kept (its shortcuts and connections stay while
        loaded)."""
        self._scripts += 1
        name = f"lumitap-tests-{self._scripts}"
        path = os.path.join(self.dir, name + ".js")
        with open(path, "w") as f:
            # KWin reads the file in the background after start: the script says when it has run.
            f.write(f'{source}\nprint("{PROBE} ran {name}");\n')
        self._dbus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.loadScript", f"string:{path}",
                   f"string:{name}")
        self._dbus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.start")
        wait_until(lambda: f"ran {name}" in self.probe(), 10, f"KWin to run the script {name}", interval=0.02)
        if not keep:
            self._dbus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.unloadScript", f"string:{name}")

    def probe(self):
        """What the probe script has printed, a line each, in order."""
        marker = "js: " + PROBE + " "
        return [line[len(marker):] for line in self.log().splitlines() if line.startswith(marker)]

    def active(self):
        """The process id of the window KWin made active last (0: none), or None before any."""
        actives = [line.split()[1] for line in self.probe() if line.startswith("active ")]
        return int(actives[-1]) if actives else None

    def activate(self, pid):
        """Gives the keyboard to the window of that process, as a click on it would."""
        self.run_script(f"""workspace.clientList().forEach(function(window) {{
            if (window.pid == {int(pid)}) workspace.activeClient = window;
        }});""")
        try:
            wait_until(lambda: self.active() == pid, 10, f"KWin to activate the window of {pid}", interval=0.02)
        except HarnessError as e:
            raise HarnessError(f"{e}; KWin's probe said {self.probe()[-8:]}:\n{self.log()[-2000:]}") from None

    def settle(self, timeout=10):
        """Waits until every shortcut fired by the keys sent before has done its work."""
        self._syncs += 1
        self._dbus("org.kde.kglobalaccel", "/component/kwin", "org.kde.kglobalaccel.Component.invokeShortcut",
                   f"string:{SYNC_SHORTCUT}")
        wait_until(lambda: self.probe().count("sync") >= self._syncs, timeout, "KWin to run its shortcuts",
                   interval=0.01)

    # Clients ----------------------------------------------------------------

    def env(self, **changes):
        """The environment for a native Wayland client of this session."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
        env.update({
            "WAYLAND_DISPLAY": os.path.join(self.runtime, self.socket),
            "XDG_RUNTIME_DIR": self.client_runtime,
            "DBUS_SESSION_BUS_ADDRESS": self.bus_address,
        })
        env.update(changes)
        return env

    # Keys -------------------------------------------------------------------

    def send(self, *steps):
        """Sends key steps to KWin ("56+", "15-", or a wait in ms); returns once KWin has handled them."""
        self.keyboard.command(" ".join(str(s) for s in steps))
        for step in map(str, steps):
            if step.endswith("+"):
                self._held.add(int(step[:-1]))
            elif step.endswith("-"):
                self._held.discard(int(step[:-1]))

    def let_go(self):
        """Releases every key still held, as after a test that failed halfway through a shortcut."""
        if self._held:
            self.send(*[f"{code}-" for code in sorted(self._held)])

    def keys(self, *codes):
        """Presses the keys in order and releases them in reverse, as a shortcut is typed."""
        self.send(*[f"{c}+" for c in codes], *[f"{c}-" for c in reversed(codes)])


class KWinLumitap(Program):
    """The program under test on a KWin, natively. settings: the keys of the [Settings] group, or None for no
    file. args: its command-line options."""

    def __init__(self, kwin, settings=None, args=()):
        super().__init__(settings, args)
        self.kwin = kwin

    def _start(self):
        self._make_folder("lumitap-kde.")
        self._launch([binary(), *self.args])
        self.wait_active()

    @property
    def env(self):
        return self.kwin.env(XDG_CONFIG_HOME=os.path.join(self.dir, "config"), QT_QPA_PLATFORM="wayland",
                             SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(self.dir, "audio.raw"))

    def _running(self):
        if self.proc.poll() is not None:
            raise HarnessError(f"lumitap ended early with {self.proc.returncode}:\n{self.output()}")
        return True

    def wait_active(self, timeout=20):
        """Waits until KWin has given the main window the keyboard."""
        wait_until(lambda: self._running() and self.kwin.active() == self.proc.pid, timeout,
                   "the main window to be active", interval=0.05)

    def activate(self):
        self.kwin.activate(self.proc.pid)
