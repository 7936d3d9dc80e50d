"""Runs the real Lumitap.exe under Wine on a virtual X display and drives it.

    session = WineSession()          # once per test module: Xvfb, a Wine prefix, a sound server
    with WineLumitap(session, {"TabDuration": "4"}) as app:
        app.press("a")
        app.wait_color(GREEN)

A session makes one Xvfb, one Wine prefix in a temporary folder and one
PulseAudio server with a null sink, which Wine's own PulseAudio driver plays
into and the tests record from. Making a prefix takes many seconds: CTest's
wine.prefix (makeprefix.py) makes one per test run into the build folder
($LUMITAP_WINE_PREFIX) and each session copies it; without it a session makes
its own. The small Windows programs the tests use (tools/*.c) are built by
CMake into $LUMITAP_WINE_TOOLS. Each WineLumitap starts the program in that
session and offers everything the Linux harness does (keys through xdotool,
pixels from Xvfb's framebuffer), with the settings file in the prefix's
%APPDATA%.

Every Wine run has a time limit, well within a module's (600 s): a Windows
program that shows a modal box (Qt does when it finds no platform plugin)
waits for ever. A session ends everything it started (wineserver -k ends
every Windows program of its prefix), also when starting it fails.

Wine drops Unix variables that start with QT_; nothing here needs one.
"""

import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import audio_analysis as aa  # noqa: E402
from harness import (GREEN, RED, HarnessError, Lines, Lumitap, _end, in_ci, skip_or_fail,  # noqa: E402,F401
                     wait_until)
from pulse import PulseServer  # noqa: E402

WINE_TIMEOUT = 120  # for one Windows program run to its end
SERVER_TIMEOUT = 60  # for wineserver to end once its programs have
NEEDED = ["wine", "wineserver", "Xvfb", "xdotool", "pulseaudio", "parec", "pactl"]
# Written last into a finished prefix: a prefix without it was left half made.
MADE = ".lumitap-prefix-made"


def windows_build():
    """The folder scripts/build-windows.sh fills."""
    default = os.path.join(HERE, "..", "..", "build-windows")
    return os.path.abspath(os.environ.get("LUMITAP_WINDOWS_DIR", default))


def program():
    return os.path.join(windows_build(), "Lumitap", "Lumitap.exe")


def build_dir():
    return os.path.abspath(os.environ.get("LUMITAP_BUILD_DIR") or os.path.join(HERE, "..", "..", "build"))


def tool(name):
    """tests/wine/tools/<name>.c as built by CMake (with MinGW); skips the calling test where it is not, and fails
    it in CI."""
    folder = os.environ.get("LUMITAP_WINE_TOOLS") or os.path.join(build_dir(), "tests", "wine", "tools")
    exe = os.path.join(folder, f"{name}.exe")
    if not os.path.exists(exe):
        skip_or_fail(f"needs {exe}, which the build makes where x86_64-w64-mingw32-gcc-posix is installed"
                     " (scripts/install-deps.sh installs it; then rerun scripts/build.sh)")
    return exe


def template_prefix():
    """The prefix made once for the test run, or None."""
    path = os.environ.get("LUMITAP_WINE_PREFIX")
    return path if path and os.path.exists(os.path.join(path, MADE)) else None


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


def require_wine(program_too=True):
    """Skips the calling test module where Wine or the Windows build is missing; in CI that is a failure."""
    missing = [t for t in NEEDED if not shutil.which(t)]
    if missing:
        skip_or_fail(f"needs {', '.join(missing)} (scripts/install-deps.sh installs them)")
    if program_too and not os.path.exists(program()):
        skip_or_fail(f"needs {program()} (bash scripts/build-windows.sh builds it)")


def run(command, env, timeout, what=None, check=True):
    """Runs a command to its end within timeout seconds; returns the completed process (text output). Its output
    goes through files, not pipes: a Windows program leaves Wine's services running, which would hold a pipe open."""
    what = what or " ".join(map(str, command))
    with open(os.devnull, "rb") as stdin, TempOutput() as out, TempOutput() as err:
        try:
            p = subprocess.run(command, env=env, stdin=stdin, stdout=out.file, stderr=err.file, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"{what} still ran after {timeout} s") from None
        result = subprocess.CompletedProcess(command, p.returncode, out.text(), err.text())
    if check and result.returncode != 0:
        raise HarnessError(f"{what} ended with {result.returncode}: {result.stderr.strip()[-2000:]}")
    return result


class TempOutput:
    """A file for a child's output, read once the child has ended."""

    def __enter__(self):
        self.file = tempfile.TemporaryFile()
        return self

    def text(self):
        self.file.seek(0)
        return self.file.read().decode(errors="replace")

    def __exit__(self, *exc):
        self.file.close()


def wine_env(base, prefix):
    env = dict(base)
    env.update({
        "WINEPREFIX": prefix,
        "WINEDEBUG": "-all",
        # No .NET or browser engine: their installers would be offered on the first run.
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
    })
    return env


def make_prefix(prefix, env):
    """Makes a Wine prefix that reports Windows 10, as the program's users have it, and leaves no link out of it
    (Wine links the user's Desktop, Documents and such to the Unix home folder, which is the maker's own)."""
    run(["wine", "wineboot", "--init"], env, WINE_TIMEOUT)
    run(["wine", "winecfg", "-v", "win10"], env, WINE_TIMEOUT)
    end_server(env)
    users = os.path.join(prefix, "drive_c", "users")
    for folder, dirs, _ in os.walk(users):
        for d in dirs:
            path = os.path.join(folder, d)
            if os.path.islink(path) and os.path.isabs(os.readlink(path)):
                os.remove(path)
                os.mkdir(path)
    with open(os.path.join(prefix, MADE), "w") as f:
        f.write("made\n")


# Wine's libraries in a prefix: most of its size, and only read once made.
SHARED = (os.path.join("drive_c", "windows", "system32"), os.path.join("drive_c", "windows", "winsxs"))


def copy_prefix(template, prefix):
    """A prefix of the session's own from the test run's. Wine's libraries are shared through hard links
    (copying them would take seconds); everything else, which Wine and the programs change (the registry,
    the ini files, the users' folders), is copied."""

    def copy(relative):
        source, target = os.path.join(template, relative), os.path.join(prefix, relative)
        if relative in SHARED:
            run(["cp", "-a", "-l", source, target], None, SERVER_TIMEOUT)
        elif any(shared.startswith(relative + os.sep) for shared in SHARED):
            os.mkdir(target)
            shutil.copystat(source, target)
            for name in os.listdir(source):
                copy(os.path.join(relative, name))
        else:
            run(["cp", "-a", source, target], None, SERVER_TIMEOUT)

    os.mkdir(prefix)
    # Not MADE, which says that a prefix was made for the test run, nor the name of the wineserver that made it.
    for name in set(os.listdir(template)) - {MADE, "wineserver"}:
        copy(name)


def end_server(env, kill=False):
    """Waits for the prefix's wineserver to end (its programs having ended; kill: ends them first)."""
    run(["wineserver", "-k" if kill else "-w"], env, SERVER_TIMEOUT, check=False)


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
        env = dict(self.screen.env)
        env.update(self.pulse.client_env())
        template = template_prefix()
        if template:
            copy_prefix(template, self.prefix)
            self.env = wine_env(env, self.prefix)
        else:
            print("No prefix made for the test run (LUMITAP_WINE_PREFIX): this module makes its own", file=sys.stderr)
            self.env = wine_env(env, self.prefix)
            make_prefix(self.prefix, self.env)
        self.appdata = self._user_folder("AppData", "Roaming")
        self.local_appdata = self._user_folder("AppData", "Local")
        self.started_in = time.monotonic() - started
        print(f"Wine session ready in {self.started_in:.1f} s", file=sys.stderr, flush=True)
        return self

    def _user_folder(self, *parts):
        found = [p for p in glob.glob(os.path.join(self.prefix, "drive_c", "users", "*", *parts))
                 if os.sep + "Public" + os.sep not in p]
        if not found:
            raise HarnessError(f"the prefix has no {os.path.join(*parts)} folder")
        return found[0]

    def wine(self, *args, timeout=WINE_TIMEOUT, check=True):
        """Runs a Windows program to its end; returns the completed process."""
        return run(["wine", *args], self.env, timeout, what=f"wine {' '.join(args)}", check=check)

    def spawn(self, *args, name=None):
        """Starts a Windows program in the background; returns (process, its output as harness.Lines). It is ended
        with the session."""
        p = subprocess.Popen(["wine", *args], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
        self.screen._clients.append(p)
        return p, Lines(p.stdout, name or os.path.basename(args[0]))

    def tool(self, name):
        return tool(name)

    def windows_path(self, unix_path):
        """The path under which Windows programs in the prefix see a Unix file (drive Z: is the root)."""
        return "Z:" + os.path.abspath(unix_path).replace("/", "\\")

    @property
    def settings_path(self):
        return os.path.join(self.appdata, "Lumitap", "Lumitap.conf")

    def close(self):
        """Ends the prefix's Windows programs and wineserver, the sound server and the display; each is ended
        even where ending one before it failed."""
        try:
            if self.env:
                end_server(self.env, kill=True)
        finally:
            try:
                if self.pulse:
                    self.pulse.close()
            finally:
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
    """tests/wine/tools/keyprobe.c in the session: another program's low-level keyboard hook and a window that can
    take the keyboard."""

    def __init__(self, session, detail=False):
        """detail: each key's line also gives its scan code, extended flag and time, and the foreground
        window's changes are said (see keyprobe.c)."""
        args = ["detail"] if detail else []
        self.proc, self.out = session.spawn(session.tool("keyprobe"), *args, name="the key probe")
        line = self.out.next(timeout=60)
        if line != "ready":
            raise HarnessError(f"the key probe did not start: {line}")
        self._from = len(self.out.seen)

    @property
    def lines(self):
        """The keys it saw since clear()."""
        return self.out.seen[self._from:]

    def wait_for(self, line, timeout=5):
        wait_until(lambda: line in self.lines, timeout, f"the key probe to see '{line}' (it saw {self.lines})")

    def clear(self):
        self._from = len(self.out.seen)

    def window(self, app):
        """The id of the probe's own window."""
        found = app.xdotool("search", "--all", "--onlyvisible", "--pid", self.proc.pid, "--name", "^Lumitap key probe$",
                            check=False).split()
        if len(found) != 1:
            raise HarnessError(f"the key probe's window is not to be found: {found}")
        return int(found[0])

    def close(self):
        _end(self.proc)


VK_X = 88


def log_events(app):
    """The key log's JSON lines so far (the program started with --log=json)."""
    return [json.loads(line) for line in app.output().splitlines() if line.startswith("{")]


def x_releases(app):
    """How many releases of x the log has: x, which no lock keeps, tells that the keys before it are in."""
    return len([e for e in log_events(app) if e["vk"] == VK_X and e["event"] == "release"])
