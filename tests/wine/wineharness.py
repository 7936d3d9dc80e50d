"""Runs the real Lumitap.exe under Wine on a virtual X display and drives it.

    session = WineSession()          # once per test module: Xvfb, a Wine prefix, a sound server
    with WineLumitap(session, {"TabDuration": "4"}) as app:
        app.press("a")
        app.wait_color(GREEN)

A session makes one Xvfb, one Wine prefix in a temporary folder (made once:
it takes several seconds) and one PulseAudio server with a null sink, which
Wine's own PulseAudio driver plays into and the tests record from. Each
WineLumitap starts the program in that session and offers everything the
Linux harness does (keys through xdotool, pixels from Xvfb's framebuffer),
with the settings file in the prefix's %APPDATA%.

Every Wine run has a time limit: a Windows program that shows a modal box
(Qt does when it finds no platform plugin) waits for ever.

Wine drops Unix variables that start with QT_; nothing here needs one.
"""

import glob
import os
import shutil
import subprocess
import sys
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import audio_analysis as aa  # noqa: E402
from harness import GREEN, RED, HarnessError, Lumitap, _end, skip_or_fail, wait_until  # noqa: E402,F401
from pulse import PulseServer  # noqa: E402

WINE_TIMEOUT = 120
MINGW_CC = "x86_64-w64-mingw32-gcc-posix"


def windows_build():
    """The folder scripts/build-windows.sh fills."""
    default = os.path.join(HERE, "..", "..", "build-windows")
    return os.path.abspath(os.environ.get("LUMITAP_WINDOWS_DIR", default))


def program():
    return os.path.join(windows_build(), "Lumitap", "Lumitap.exe")


def open_session():
    """A started Wine session for a test module (skipped where Wine is missing); closed again if it fails to start."""
    require_wine()
    session = WineSession()
    try:
        session.start()
    except BaseException:
        session.close()
        raise
    return session


class WineTestCase(unittest.TestCase):
    """Tests that share one Wine session (self.session), started before the first and ended after the last."""

    session = None

    @classmethod
    def setUpClass(cls):
        cls.session = open_session()

    @classmethod
    def tearDownClass(cls):
        if cls.session:
            cls.session.close()


def require_wine():
    """Skips the calling test module where Wine or the Windows build is missing; in CI that is a failure."""
    needed = ["wine", "wineserver", "Xvfb", "xdotool", MINGW_CC, "pulseaudio", "parec", "pactl"]
    missing = [t for t in needed if not shutil.which(t)]
    message = None
    if missing:
        message = f"needs {', '.join(missing)} (scripts/install-deps.sh installs them)"
    elif not os.path.exists(program()):
        message = f"needs {program()} (bash scripts/build-windows.sh builds it)"
    if message:
        skip_or_fail(message)


class WineSession:
    """One Xvfb, one Wine prefix and one sound server, shared by the tests of a module."""

    def __init__(self):
        self.screen = None
        self.pulse = None
        self.env = None

    def start(self):
        started = time.monotonic()
        # The Linux harness without its program: a display and a folder.
        self.screen = Lumitap(start=False).__enter__()
        self.dir = self.screen.dir
        os.mkdir(os.path.join(self.dir, "pulse"))
        self.pulse = PulseServer(os.path.join(self.dir, "pulse"))
        self.pulse.start()
        self.prefix = os.path.join(self.dir, "prefix")
        self.env = dict(self.screen.env)
        self.env.update(self.pulse.client_env())
        self.env.update({
            "WINEPREFIX": self.prefix,
            "WINEDEBUG": "-all",
            # No .NET or browser engine: their installers would be offered on the first run.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        })
        self.wine("wineboot", "--init")
        # Report Windows 10, as the program's users have it.
        self.wine("winecfg", "-v", "win10")
        self.appdata = self._user_folder("AppData", "Roaming")
        self.local_appdata = self._user_folder("AppData", "Local")
        self.started_in = time.monotonic() - started
        return self

    def _user_folder(self, *parts):
        found = [p for p in glob.glob(os.path.join(self.prefix, "drive_c", "users", "*", *parts))
                 if os.sep + "Public" + os.sep not in p]
        if not found:
            raise HarnessError(f"the prefix has no {os.path.join(*parts)} folder")
        return found[0]

    def wine(self, *args, timeout=WINE_TIMEOUT, check=True):
        """Runs a Windows program to its end; returns the completed process."""
        try:
            r = subprocess.run(["wine", *args], env=self.env, capture_output=True, text=True, timeout=timeout,
                               stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"wine {' '.join(args)} still ran after {timeout} s") from None
        if check and r.returncode != 0:
            raise HarnessError(f"wine {' '.join(args)} ended with {r.returncode}: {r.stderr.strip()[-2000:]}")
        return r

    def spawn(self, *args):
        """Starts a Windows program in the background, its output in lines; it is ended with the session."""
        p = subprocess.Popen(["wine", *args], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
        self.screen._clients.append(p)
        return p

    def compile(self, name):
        """Builds tests/wine/tools/<name>.c into a program in the session's folder; returns its Unix path."""
        exe = os.path.join(self.dir, f"{name}.exe")
        if not os.path.exists(exe):
            subprocess.run([MINGW_CC, "-O2", "-o", exe, os.path.join(HERE, "tools", f"{name}.c")], check=True,
                           timeout=120)
        return exe

    def windows_path(self, unix_path):
        """The path under which Windows programs in the prefix see a Unix file (drive Z: is the root)."""
        return "Z:" + os.path.abspath(unix_path).replace("/", "\\")

    @property
    def settings_path(self):
        return os.path.join(self.appdata, "Lumitap", "Lumitap.conf")

    def close(self):
        if self.env:
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=30, capture_output=True)
        if self.pulse:
            self.pulse.close()
        if self.screen:
            self.screen.close()


class WineLumitap(Lumitap):
    """Lumitap.exe in a session. settings: the keys of the [Settings] group, None for no file, or
    "keep" for the file a run before left."""

    def __init__(self, session, settings=None, args=(), exe=None, start=True):
        super().__init__(None if settings == "keep" else settings, start=start)
        self.session = session
        self.keep = settings == "keep"
        self.args = list(args)
        self.exe = exe or program()

    def _start_display(self):
        self.dir = self.session.dir
        self.display = self.session.screen.display
        self.fb = self.session.screen.fb
        if self.settings is None and not self.keep and os.path.exists(self.settings_path):
            os.remove(self.settings_path)

    @property
    def env(self):
        return self.session.env

    @property
    def settings_path(self):
        return self.session.settings_path

    def command(self):
        return ["wine", self.exe, *self.args]

    def close(self):
        # The session's display and folder stay for the next test.
        for p in self._clients:
            _end(p)
        if self.proc:
            _end(self.proc)
        self.fb = None

    def capture(self):
        """What the sound server's monitor recorded since session.pulse.record() (48 kHz mono)."""
        if not self.session.pulse.recording:
            return []
        return aa.read_raw(self.session.pulse.recording)

    def wait_gone(self, timeout=10):
        """Waits until the main window has gone from the screen."""
        wait_until(lambda: not self.xdotool("search", "--onlyvisible", "--name", "^Lumitap 1.3$", check=False),
                   timeout, "the main window to close")


class KeyProbe:
    """tests/wine/tools/keyprobe.c in the session: another program's low-level keyboard hook."""

    def __init__(self, session):
        self.proc = session.spawn(session.compile("keyprobe"))
        self.lines = []
        threading.Thread(target=self._collect, daemon=True).start()
        wait_until(lambda: "ready" in self.lines or self.proc.poll() is not None, 60, "the key probe to start")
        if "ready" not in self.lines:
            raise HarnessError(f"the key probe did not start: {self.lines}")
        self.lines.clear()

    def _collect(self):
        for line in self.proc.stdout:
            self.lines.append(line.strip())

    def wait_for(self, line, timeout=5):
        wait_until(lambda: line in self.lines, timeout, f"the key probe to see '{line}' (it saw {self.lines})")

    def clear(self):
        self.lines.clear()

    def window(self, app):
        """The id of the probe's own window."""
        found = app.xdotool("search", "--onlyvisible", "--pid", self.proc.pid, "--name", "^Lumitap key probe$",
                            check=False).split()
        if len(found) != 1:
            raise HarnessError(f"the key probe's window is not to be found: {found}")
        return int(found[0])

    def close(self):
        _end(self.proc)
