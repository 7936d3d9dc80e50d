"""Runs the real lumitap binary under a headless GNOME Shell of its own and drives it.

    with GnomeShell() as shell, GnomeLumitap(shell, {"WinLock": "1"}) as app:
        shell.wait_dialog(INHIBIT_DIALOG)
        shell.tap("Return")              # Allow
        shell.tap("Super_L")
        app.wait_logged("release", "Super_L")
        assert not shell.overview_active()

Each GnomeShell starts gnome-shell (mutter) headless with one 1280x800 virtual
monitor, a session bus and a system bus of its own (the shell does not
start without a system bus; logind and the like may be absent from it), all
in one process group that is ended on exit. Its home, settings (GLib's
keyfile back end) and runtime folder are in its own temporary folder.

The shell's state is read through its Eval method, which answers only in the
shell's unsafe mode: a one-line extension of the test's own turns that on.
Keys go in through a virtual keyboard made inside the shell, the kind of
device mutter's remote desktop sessions make; it stays on the seat for the
whole session, as a real keyboard does. Keys are named by their Linux input
codes (KEYS).

Every wait has a deadline and waits for a condition. Python standard library
only. Needs gnome-shell, dbus-daemon and gdbus; without them a test is
skipped, except in CI.
"""

import ast
import json
import os
import shutil
import signal
import subprocess
import tempfile

from harness import CAPTION, HarnessError, Lines, Program, Session, _end, binary, log_tail, require, wait_until

OUTPUT = (1280, 800)
EXTENSION = "lumitap-tests@lumitap.invalid"
# The title of GNOME's question whether a window may take the shortcuts.
INHIBIT_DIALOG = "Allow inhibiting shortcuts"
# Linux input codes (linux/input-event-codes.h), as a keyboard sends them.
KEYS = {"Escape": 1, "Tab": 15, "Return": 28, "a": 30, "Alt_L": 56, "Super_L": 125}

_SYSTEM_BUS = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={path}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <allow user="*"/>
  </policy>
</busconfig>
"""


def require_gnome():
    """Skips the calling test where GNOME Shell cannot run at all; in CI a missing tool is a failure."""
    require("gnome-shell", "dbus-daemon", "gdbus")


class GnomeShell(Session):
    """A headless GNOME Shell session."""

    def __init__(self):
        self.dir = None
        self.group = None
        self._procs = []

    def _start(self):
        require_gnome()
        self.dir = tempfile.mkdtemp(prefix="lumitap-gnome.")
        home = os.path.join(self.dir, "home")
        self.runtime = os.path.join(self.dir, "shell-run")
        # The clients' runtime folder: Qt wants it owned by whoever runs them.
        self.client_runtime = os.path.join(self.dir, "client-run")
        for path in (self.runtime, self.client_runtime):
            os.mkdir(path, 0o700)
        extension = os.path.join(home, ".local", "share", "gnome-shell", "extensions", EXTENSION)
        os.makedirs(extension)
        with open(os.path.join(extension, "metadata.json"), "w") as f:
            json.dump({"uuid": EXTENSION, "name": "Lumitap tests", "shell-version": ["43"],
                       "description": "Lets the tests read the shell's state"}, f)
        with open(os.path.join(extension, "extension.js"), "w") as f:
            f.write("function init() {}\n"
                    "function enable() { global.context.unsafe_mode = true; }\n"
                    "function disable() { global.context.unsafe_mode = false; }\n")
        keyfile = os.path.join(home, ".config", "glib-2.0", "settings", "keyfile")
        os.makedirs(os.path.dirname(keyfile))
        with open(keyfile, "w") as f:
            f.write(f"[org/gnome/shell]\nenabled-extensions=['{EXTENSION}']\n")

        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_RUNTIME_DIR": self.runtime,
            "GSETTINGS_BACKEND": "keyfile",
        }
        self.log_path = os.path.join(self.dir, "shell.log")
        self._log = open(self.log_path, "w")
        system_config = os.path.join(self.dir, "system-bus.conf")
        with open(system_config, "w") as f:
            f.write(_SYSTEM_BUS.format(path=os.path.join(self.dir, "system-bus")))
        env["DBUS_SYSTEM_BUS_ADDRESS"] = self._bus(["--config-file", system_config], env)
        env["DBUS_SESSION_BUS_ADDRESS"] = self._bus(
            ["--session", f"--address=unix:path={os.path.join(self.dir, 'session-bus')}"], env)
        self.session_bus = env["DBUS_SESSION_BUS_ADDRESS"]
        self.proc = self._spawn(["gnome-shell", "--headless", "--wayland", "--no-x11", "--virtual-monitor",
                                 f"{OUTPUT[0]}x{OUTPUT[1]}"], env, stdout=self._log)
        self.wayland_socket = os.path.join(self.runtime, "wayland-0")
        wait_until(self._up, 30, "GNOME Shell to answer", interval=0.05)
        # The shell opens its overview once it has started up: closed only after that.
        wait_until(lambda: not self.eval("Main.layoutManager._startingUp"), 30, "GNOME Shell to start up",
                   interval=0.05)
        self.eval("const C = imports.gi.Clutter;"
                  "global.lumitapKeyboard = C.get_default_backend().get_default_seat()"
                  ".create_virtual_device(C.InputDeviceType.KEYBOARD_DEVICE); true")
        self.hide_overview()

    def _spawn(self, command, env, stdout):
        # Everything of the session in one process group, with what the buses start for it, ended together.
        proc = subprocess.Popen(command, env=env, cwd=self.dir, stdin=subprocess.DEVNULL, stdout=stdout,
                                stderr=self._log, process_group=self.group or 0)
        self.group = self.group or proc.pid
        self._procs.append(proc)
        return proc

    def _bus(self, args, env):
        """Starts a bus daemon; its address once it listens."""
        proc = self._spawn(["dbus-daemon", "--nofork", "--print-address", *args], env, stdout=subprocess.PIPE)
        try:
            address = Lines(proc.stdout, "dbus-daemon").next(20).strip()  # the daemon says it, or ends
        except HarnessError:
            address = ""
        if not address:
            raise HarnessError(f"dbus-daemon {' '.join(args)} did not start:\n{self.log()}")
        return address

    def _up(self):
        if self.proc.poll() is not None:
            raise HarnessError(f"gnome-shell ended while starting:\n{self.log()}")
        # The extension has turned on unsafe mode once Eval answers.
        return os.path.exists(self.wayland_socket) and self.eval("true", check=False)

    def log(self):
        return log_tail(self.log_path)

    def close(self):
        if self.group:
            for proc in reversed(self._procs):
                _end(proc)
            # What the buses started for the session (accessibility bus and the like).
            try:
                os.killpg(self.group, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.group = None
        if getattr(self, "_log", None):
            self._log.close()
            self._log = None
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None

    # The shell's state ------------------------------------------------------

    def _gdbus(self, *args, check=True):
        r = subprocess.run(["gdbus", "call", "--address", self.session_bus, "--dest", "org.gnome.Shell",
                            "--object-path", "/org/gnome/Shell", *args], capture_output=True, text=True, timeout=20)
        if r.returncode != 0:
            if check:
                raise HarnessError(f"gdbus {' '.join(args)} failed: {r.stderr.strip()}")
            return None
        return r.stdout.strip()

    def eval(self, code, check=True):
        """The value of JavaScript code run inside the shell (as JSON makes it), or None if check is off and
        the shell does not answer."""
        reply = self._gdbus("--method", "org.gnome.Shell.Eval", code, check=check)
        if reply is None:
            return None
        # (true, 'json') as GLib prints it; its string is quoted as Python's are.
        ok, _, text = reply[1:-1].partition(", ")
        if ok != "true":
            if check:
                raise HarnessError(f"the shell could not run {code!r}: {reply}")
            return None
        text = ast.literal_eval(text)
        return json.loads(text) if text else None

    def overview_active(self):
        reply = self._gdbus("--method", "org.freedesktop.DBus.Properties.Get", "org.gnome.Shell", "OverviewActive")
        return reply == "(<true>,)"

    def hide_overview(self):
        def hidden():
            # Asked again until it holds: the overview lets a request go while it is still opening.
            state = self.eval("Main.overview.animationInProgress ? 'moving' : Main.overview.visible ? "
                              "(Main.overview.hide(), 'shown') : 'hidden'")
            return state == "hidden" and not self.overview_active()
        wait_until(hidden, 10, "the overview to close", interval=0.05)

    def focused_pid(self):
        """The process of the window that has the focus, or None."""
        return self.eval("global.display.focus_window ? global.display.focus_window.get_pid() : null")

    def dialogs(self):
        """The titles of the shell's own dialogs that are open."""
        return self.eval("Main.layoutManager.modalDialogGroup.get_children()"
                         ".filter(d => d.visible && d.state === imports.ui.modalDialog.State.OPENED)"
                         ".map(d => d.contentLayout.get_first_child().title || '')")

    def activate(self, pid):
        """Gives the keyboard to the window of that process, as a click on it would."""
        self.eval(f"global.get_window_actors().map(a => a.meta_window).find(w => w.get_pid() === {int(pid)})"
                  ".activate(global.get_current_time()); true")

    def modal(self):
        """Whether the shell holds the keyboard for something of its own (a dialog, the overview, a switcher)."""
        return self.eval("Main.modalCount") > 0

    def wait_dialog(self, title, timeout=10):
        wait_until(lambda: title in self.dialogs(), timeout, f"the dialog '{title}'", interval=0.05)

    def wait_no_dialog(self, timeout=10):
        wait_until(lambda: not self.dialogs() and not self.modal(), timeout, "the shell's dialogs to close",
                   interval=0.05)

    # Keys -------------------------------------------------------------------

    def keys(self, *events):
        """Sends key events in order: (name, True) presses a key of KEYS, (name, False) releases it."""
        calls = "".join(f"k.notify_key(t, {KEYS[name]}, C.KeyState.{'PRESSED' if down else 'RELEASED'});"
                        for name, down in events)
        self.eval("const C = imports.gi.Clutter; const k = global.lumitapKeyboard;"
                  f"const t = imports.gi.GLib.get_monotonic_time(); {calls} true")

    def tap(self, key, modifier=None):
        """Presses and releases a key, with a modifier held around it."""
        events = [(key, True), (key, False)]
        if modifier:
            events = [(modifier, True), *events, (modifier, False)]
        self.keys(*events)


class GnomeLumitap(Program):
    """The program under test in a GnomeShell, natively on Wayland. settings: the keys of the [Settings] group,
    or None for no file. args: its command-line options."""

    def __init__(self, shell, settings=None, args=()):
        super().__init__(settings, args)
        self.shell = shell

    def _start(self):
        self._make_folder("lumitap-gnome-app.")
        self._launch([binary(), *self.args])
        self.wait_focused()

    @property
    def env(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XDG_SESSION_TYPE")}
        env.update({
            "WAYLAND_DISPLAY": self.shell.wayland_socket,
            "XDG_RUNTIME_DIR": self.shell.client_runtime,
            "DBUS_SESSION_BUS_ADDRESS": self.shell.session_bus,
            "QT_QPA_PLATFORM": "wayland",
            "XDG_CONFIG_HOME": os.path.join(self.dir, "config"),
            "SDL_AUDIODRIVER": "disk",
            "SDL_DISKAUDIOFILE": os.path.join(self.dir, "audio.raw"),
        })
        return env

    def wait_focused(self, timeout=20):
        """Waits until the shell gives the main window the focus."""
        def focused():
            if self.proc.poll() is not None:
                raise HarnessError(f"lumitap ended early with {self.proc.returncode}:\n{self.output()}")
            return self.shell.focused_pid() == self.proc.pid and \
                self.shell.eval("global.display.focus_window.title") == CAPTION
        try:
            wait_until(focused, timeout, "the main window to have the focus", interval=0.05)
        except HarnessError:
            window = self.shell.eval("global.display.focus_window ? [global.display.focus_window.get_pid(), "
                                     "global.display.focus_window.title] : null")
            raise HarnessError(f"the main window (pid {self.proc.pid}) does not get the focus; it has {window}; "
                               f"the shell's dialogs: {self.shell.dialogs()}") from None

    # The key log (--log) ----------------------------------------------------

    def logged(self, event, key):
        """How many times the key log has the event ("press" or "release") of the key (its name there)."""
        count = 0
        for line in self.output().splitlines():
            words = line.split()
            if len(words) >= 4 and words[1] == "ms" and words[2] == event and words[3] == key:
                count += 1
        return count

    def wait_logged(self, event, key, count=1, timeout=10):
        wait_until(lambda: self.logged(event, key) >= count, timeout, f"the key log to have {event} {key}",
                   interval=0.02)
