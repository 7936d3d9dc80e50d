"""Runs the real lumitap binary under a headless sway of its own and drives it.

    with Sway() as sway, WaylandLumitap(sway, {"WinLock": "1"}) as app:
        app.wait_color(RED)
        sway.keys("-M", "logo", "-k", "Return", "-m", "logo")
        sway.settle()
        assert not sway.fired("super-return")

Each Sway starts its own compositor (headless backend, one 1280x800 output,
pixman renderer) in its own folder, with test bindings that touch a flag file
when they fire. sway refuses to run as root: as root it runs as an
unprivileged user made for the tests, with a runtime folder of its own (mode
700), in a process group of its own that ends with it. A keyboard with a real
layout (tests/tools/wlkeys) stays on the seat for the whole session, or the
seat's keyboard comes and goes and the first keys of the next are lost: keys
held while the test looks are pressed and released through it on command.
Short taps and shortcuts go through wtype. A pointer (tests/tools/wlpointer)
stays on the seat too, for clicks. Pixels come from grim, window places from
swaymsg's tree.

Every wait has a deadline and waits for a condition; the only fixed pauses
are short ones after a condition is met, for the commands sway's bindings run
as processes of their own. Every process started here is ended on exit.

Python standard library only. Needs sway, wtype and grim (and Xwayland,
xhost for the XWayland tests); without them a test is skipped, except in CI.
"""

import json
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from harness import (CAPTION, HarnessError, Lines, Program, Session, _end, binary, log_tail, require, tool,
                     wait_until)

TEST_USER = "lumitap-e2e"
OUTPUT = (1280, 800)
SETTINGS_CAPTION = "Lumitap Settings"
# Points inside the settings dialog's lock check box and OK button, in twips from its top left.
SETTINGS_LOCK_BOX = (450, 3126)
SETTINGS_OK = (4506, 3066)

# The test bindings: the flag each one touches and the keys that fire it.
BINDINGS = {
    "super-return": "Mod4+Return",
    "alt-tab": "Mod1+Tab",
}
# Fires even while a shortcuts inhibitor holds: after it, sway has handled every key sent before.
SYNC_BINDING = "Mod4+F12"
# Input event codes (linux/input-event-codes.h) of the keys the tests hold, by their wtype names.
KEY_CODES = {"Escape": 1, "Tab": 15, "a": 30, "s": 31, "b": 48, "Return": 28, "Alt_L": 56, "alt": 56, "F5": 63,
             "F10": 68, "F12": 88, "Pause": 119, "logo": 125, "Super_L": 125}


def end_group(proc):
    """Ends a process started with start_new_session=True and whatever it started in its group."""
    if proc is None:
        return
    _end(proc)
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def note(text):
    """A line in the test's output (its standard error), for what a test did besides its plain steps."""
    print(f"note: {text}", file=sys.stderr, flush=True)


class ToolLines:
    """A test tool that reads commands on its standard input and answers each with a line, every answer
    read with a deadline."""

    def __init__(self, command, env, name):
        self.name = name
        self.proc = subprocess.Popen(command, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, start_new_session=True)
        self.out = Lines(self.proc.stdout, name)
        self.err = Lines(self.proc.stderr, f"{name}'s standard error")

    def expect(self, word, timeout=20):
        self.out.expect(word, timeout, errors=self.err)

    def command(self, line, answer="ok", timeout=20):
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            raise HarnessError(f"{self.name} has ended: {self.err.text()}") from None
        self.expect(answer, timeout)

    def close(self):
        end_group(self.proc)


class Keyboard(ToolLines):
    """tests/tools/wlkeys: a keyboard on the seat with a real layout, keys by input event code, pressed and
    released on command ("30+", "30-", "30~" a bounce, a number a wait while keys are up)."""

    def __init__(self, env, layout="us"):
        super().__init__([tool("wlkeys"), layout], env, "wlkeys")
        self.expect("ready")

    def send(self, *steps):
        self.command(" ".join(map(str, steps)))

    def layout(self, name):
        self.command(f"layout {name}")


def _within(predicate, timeout, interval=0.05):
    """Polls predicate for up to timeout seconds; its true value, or None."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    return None


def require_sway(xwayland=False):
    """Skips the calling test where sway cannot run at all; in CI a missing tool is a failure."""
    require("sway", "swaymsg", "wtype", "grim", *(["Xwayland", "xhost"] if xwayland else []))


def _test_user():
    """The unprivileged user sway runs as when the tests run as root; made on first use."""
    try:
        return pwd.getpwnam(TEST_USER)
    except KeyError:
        # Tests running side by side may both make it: whichever comes second finds it made.
        made = subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", TEST_USER],
                              capture_output=True, text=True, timeout=60)
        try:
            return pwd.getpwnam(TEST_USER)
        except KeyError:
            raise HarnessError(f"cannot make the test user {TEST_USER}: {made.stderr.strip()}") from None


class Sway(Session):
    """A headless sway session. xwayland: whether it offers an X server too. scale: the output's scale;
    every place and size the tests give or read is in logical pixels."""

    def __init__(self, xwayland=False, scale=1):
        self.xwayland = xwayland
        self.scale = scale
        self.dir = None
        self.proc = None
        self.keyboard = None
        self.pointer = None
        self.display = None
        self.log_path = None

    def _start(self):
        require_sway(self.xwayland)
        self.dir = tempfile.mkdtemp(prefix="lumitap-sway.")
        os.chmod(self.dir, 0o755)
        user = _test_user() if os.geteuid() == 0 else None
        # sway's own runtime folder (its sockets), and a folder its bindings may write to.
        self.runtime = os.path.join(self.dir, "sway-run")
        self.flags = os.path.join(self.dir, "flags")
        for path in (self.runtime, self.flags):
            os.mkdir(path, 0o700)
            if user:
                os.chown(path, user.pw_uid, user.pw_gid)
        # The clients' runtime folder: Qt wants it owned by whoever runs them.
        self.client_runtime = os.path.join(self.dir, "client-run")
        os.mkdir(self.client_runtime, 0o700)

        config = os.path.join(self.dir, "config")
        lines = [f"output HEADLESS-1 resolution {OUTPUT[0]}x{OUTPUT[1]} scale {self.scale}",
                 "default_border none", "focus_follows_mouse no",
                 f"xwayland {'enable' if self.xwayland else 'disable'}"]
        lines += [f"bindsym {keys} exec touch {self.flags}/{flag}" for flag, keys in BINDINGS.items()]
        lines.append(f"bindsym --inhibited {SYNC_BINDING} exec touch {self.flags}/sync")
        if self.xwayland:
            # The X server's name is only known inside the session.
            lines.append(f"exec sh -c 'echo \"$DISPLAY\" > {self.flags}/display'")
        with open(config, "w") as f:
            f.write("\n".join(lines) + "\n")
        os.chmod(config, 0o644)

        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.runtime,
            "XDG_RUNTIME_DIR": self.runtime,
            "WLR_BACKENDS": "headless",
            "WLR_LIBINPUT_NO_DEVICES": "1",
            "WLR_RENDERER": "pixman",
            "WLR_HEADLESS_OUTPUTS": "1",
        }
        command = ["sway", "-c", config]
        if user:
            command = ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups"] + command
        self.user = user
        self.log_path = os.path.join(self.dir, "sway.log")
        with open(self.log_path, "w") as log:
            self.proc = subprocess.Popen(command, env=env, cwd=self.dir, stdin=subprocess.DEVNULL, stdout=log,
                                         stderr=log, start_new_session=True)
        wait_until(self._sockets, 20, "sway to open its sockets", interval=0.02)
        wait_until(lambda: self.swaymsg("-t", "get_version", check=False) is not None, 20, "sway to answer")
        if self.xwayland:
            self.display = wait_until(self._x_display, 20, "sway to name its X server", interval=0.02)
            # The X server runs as the test user and lets in only that user: it lets the tests' user in too.
            if user:
                me = pwd.getpwuid(os.geteuid()).pw_name
                allow = ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups",
                         "xhost", f"+si:localuser:{me}"]
                wait_until(lambda: subprocess.run(allow, env=self.x_env(), capture_output=True,
                                                  timeout=20).returncode == 0,
                           20, "XWayland to let the tests in", interval=0.1)
        self.keyboard = Keyboard(self.env())
        # A first key makes it the seat's keyboard, whose keymap clients then get.
        self.keyboard.send(f"{KEY_CODES['F12']}+", f"{KEY_CODES['F12']}-")
        # The pointer too is there from the start: clients that see it come later miss its first clicks.
        # Its moves are fractions of the layout, which is in logical pixels.
        self.pointer = ToolLines([tool("wlpointer"), str(OUTPUT[0] // self.scale), str(OUTPUT[1] // self.scale)],
                                 self.env(), "wlpointer")
        self.pointer.expect("ready")

        def devices():
            return {i.get("type") for i in json.loads(self.swaymsg("-t", "get_inputs"))}
        wait_until(lambda: {"keyboard", "pointer"} <= devices(), 20, "the seat to have a keyboard and a pointer",
                   interval=0.02)

    def _sockets(self):
        if self.proc.poll() is not None:
            raise HarnessError(f"sway ended while starting:\n{self.log()}")
        names = os.listdir(self.runtime)
        wayland = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
        ipc = [n for n in names if n.startswith("sway-ipc.")]
        if not wayland or not ipc:
            return None
        self.wayland_socket = os.path.join(self.runtime, wayland[0])
        self.ipc_socket = os.path.join(self.runtime, ipc[0])
        return True

    def _x_display(self):
        try:
            with open(os.path.join(self.flags, "display")) as f:
                name = f.read().strip()
        except FileNotFoundError:
            return None
        return name or None

    def log(self):
        return log_tail(self.log_path)

    def close(self):
        for tool_ in (self.pointer, self.keyboard):
            if tool_:
                tool_.close()
        # sway, and what it started (XWayland, the bindings' commands).
        end_group(self.proc)
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None

    # Clients ----------------------------------------------------------------

    def env(self, **changes):
        """The environment for a native Wayland client of this session."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
        env.update({
            "WAYLAND_DISPLAY": self.wayland_socket,
            "XDG_RUNTIME_DIR": self.client_runtime,
            "SWAYSOCK": self.ipc_socket,
        })
        env.update(changes)
        return env

    def x_env(self, **changes):
        """The environment of an X client of this session's XWayland, in the Wayland session."""
        return self.env(DISPLAY=self.display, **changes)

    def swaymsg(self, *args, check=True):
        r = subprocess.run(["swaymsg", "-s", self.ipc_socket, *args], capture_output=True, text=True, timeout=20)
        if r.returncode != 0:
            if check:
                raise HarnessError(f"swaymsg {' '.join(args)} failed: {r.stdout}{r.stderr}")
            return None
        return r.stdout

    def windows(self):
        """Every client window: dicts with pid, name, shell, focused and its content rectangle (x, y, w, h)."""
        found = []

        def walk(node):
            if node.get("pid"):
                r, w = node["rect"], node["window_rect"]
                found.append({"pid": node["pid"], "name": node.get("name"), "shell": node.get("shell"),
                              "focused": node.get("focused"), "visible": node.get("visible"),
                              "rect": (r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"])})
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(json.loads(self.swaymsg("-t", "get_tree")))
        return found

    def focus(self, pid):
        self.swaymsg(f"[pid={pid}] focus")

    # Input ------------------------------------------------------------------

    def keys(self, *args):
        """Runs wtype with these arguments (-k key, -P press, -p release, -M/-m modifiers, -s ms)."""
        r = subprocess.run(["wtype", *args], env=self.env(), capture_output=True, text=True, timeout=30)
        if r.returncode != 0:
            raise HarnessError(f"wtype {' '.join(args)} failed: {r.stderr.strip()}")

    def press(self, key, modifier=None):
        """Presses a key (a wtype name of KEY_CODES), after its modifier, on the session's keyboard; it stays
        down until release()."""
        self.keyboard.send(*[f"{KEY_CODES[k]}+" for k in (modifier, key) if k])

    def release(self, key, modifier=None):
        self.keyboard.send(*[f"{KEY_CODES[k]}-" for k in (key, modifier) if k])

    def settle(self, timeout=10):
        """Waits until sway has handled every key sent before: the sync binding fires even past an inhibitor."""
        sync = os.path.join(self.flags, "sync")
        if os.path.exists(sync):
            os.unlink(sync)
        key = SYNC_BINDING.split("+")[-1]
        self.keys("-M", "logo", "-k", key, "-m", "logo")
        wait_until(lambda: os.path.exists(sync), timeout, "sway to handle the keys sent", interval=0.01)
        # The bindings run their commands as processes of their own: give any started before it time to land.
        time.sleep(0.3)

    def fired(self, flag):
        return os.path.exists(os.path.join(self.flags, flag))

    def clear(self, flag):
        path = os.path.join(self.flags, flag)
        if os.path.exists(path):
            os.unlink(path)

    def wait_fired(self, flag, timeout=10):
        wait_until(lambda: self.fired(flag), timeout, f"sway's binding '{flag}' to fire", interval=0.01)

    def click(self, button, x, y):
        """Clicks at screen coordinates (button: 1 left, 2 middle, 3 right) with a pointer that stays on the seat."""
        code = {1: 0x110, 2: 0x112, 3: 0x111}[button]
        # A move away first: a pointer put where it already is sends no motion, and clients take the
        # button to be over where they last saw the pointer.
        for command in (f"move {x + 1} {y + 1}", f"move {x} {y}", f"press {code}", f"release {code}"):
            self.pointer.command(command)

    # Pixels -----------------------------------------------------------------

    def pixel(self, x, y):
        """(r, g, b) at screen coordinates, as composited."""
        r = subprocess.run(["grim", "-t", "ppm", "-g", f"{x},{y} 1x1", "-"], env=self.env(), capture_output=True,
                           timeout=20)
        if r.returncode != 0:
            raise HarnessError(f"grim failed: {r.stderr.decode(errors='replace').strip()}")
        return tuple(r.stdout[-3:])


class WaylandLumitap(Program):
    """The program under test on a Sway. settings: the keys of the [Settings] group, or None for no file.
    x11: run it through XWayland instead of natively. platform: QT_QPA_PLATFORM, or None to leave it unset.
    args: its command-line options."""

    def __init__(self, sway, settings=None, x11=False, platform="wayland", extra_env=None, args=()):
        super().__init__(settings, args)
        self.sway = sway
        self.x11 = x11
        self.platform = "xcb" if x11 else platform
        self.extra_env = extra_env or {}
        self.rect = None

    def _start(self):
        self._make_folder("lumitap-wl.")
        self.start()

    @property
    def env(self):
        changes = {
            "XDG_CONFIG_HOME": os.path.join(self.dir, "config"),
            "SDL_AUDIODRIVER": "disk",
            "SDL_DISKAUDIOFILE": os.path.join(self.dir, "audio.raw"),
        }
        if self.platform:
            changes["QT_QPA_PLATFORM"] = self.platform
        changes.update(self.extra_env)
        return self.sway.x_env(**changes) if self.x11 or self.sway.display else self.sway.env(**changes)

    def start(self):
        self._launch([binary(), *self.args])
        self.wait_focused()

    def window(self, caption=CAPTION):
        """The program's window of that caption in sway's tree, or None."""
        if self.proc.poll() is not None:
            raise HarnessError(f"lumitap ended early with {self.proc.returncode}:\n{self.output()}")
        for w in self.sway.windows():
            if w["pid"] == self.proc.pid and w["name"] == caption:
                return w
        return None

    def wait_focused(self, timeout=20):
        """Waits until the main window is mapped and has the keyboard; remembers where it is."""
        def focused():
            w = self.window()
            return w if w and w["focused"] and w["rect"][2] > 0 else None
        self.rect = wait_until(focused, timeout, "the main window to be mapped and focused", interval=0.05)["rect"]

    def focus(self):
        self.sway.focus(self.proc.pid)
        self.wait_focused()

    # Keys and pixels --------------------------------------------------------

    def press(self, key, modifier=None):
        """Presses a key (with a modifier first); it stays down until release(), which the test says once it
        has seen what it waits for."""
        self.sway.press(key, modifier)

    def release(self, key, modifier=None):
        self.sway.release(key, modifier)

    def tap(self, key):
        self.sway.keys("-k", key)

    def pixel_at_center(self):
        x, y, w, h = self.rect
        return self.sway.pixel(x + w // 2, y + h // 2)

    def points(self):
        x, y, w, h = self.rect
        return [(x + dx, y + dy) for dx in (1, w // 2, w - 2) for dy in (1, h // 2, h - 2)]

    def whole_window_is(self, rgb):
        return all(self.sway.pixel(px, py) == tuple(rgb) for px, py in self.points())

    def wait_color(self, rgb, timeout=5, everywhere=False):
        """Waits until the window shows rgb (at its centre, or at all sample points); returns the seconds waited."""
        rgb = tuple(rgb)
        start = time.monotonic()
        check = (lambda: self.whole_window_is(rgb)) if everywhere else (lambda: self.pixel_at_center() == rgb)
        try:
            wait_until(check, timeout, f"the window to show {rgb}", interval=0.01)
        except HarnessError:
            raise HarnessError(f"the window shows {self.pixel_at_center()}, not {rgb}, after {timeout} s") from None
        return time.monotonic() - start

    # Menu and settings ------------------------------------------------------

    def open_settings(self):
        """Right-clicks the window and chooses Settings with the keyboard; waits for the dialog to have the keys."""
        x, y, w, h = self.rect
        self.wait_focused()
        self.sway.click(3, x + w // 2, y + h // 2)
        if not _within(self._menu_has_keys, 10):
            # A click that comes while the window still settles may go unseen by the toolkit.
            note("the context menu did not open within 10 s of the right-click; clicking once more")
            self.sway.click(3, x + w // 2, y + h // 2)
            wait_until(self._menu_has_keys, 10, "the context menu to open after a second right-click")
        # Settings shares its access key with Sound Card Audio: the second press selects it.
        self.sway.keys("-k", "s", "-k", "s", "-k", "Return")

        def dialog_focused():
            w = self.window(SETTINGS_CAPTION)
            return w if w and w["focused"] else None
        return wait_until(dialog_focused, 10, "the settings dialog to have the keyboard", interval=0.05)["rect"]

    def click_settings_lock_and_ok(self):
        """Opens the settings, clicks the lock's check box, then OK; waits until the dialog has gone."""
        self.open_settings()
        under = self.sway.pixel(self.rect[0] + 2, self.rect[1] + 2)

        def settled_points():
            # Mapped is not yet placed and drawn: sway adds the title bar and centres the dialog after its
            # first frame. The clicks wait until the dialog stays put, drawn over the main window's colour.
            first = self.window(SETTINGS_CAPTION)
            time.sleep(0.1)
            second = self.window(SETTINGS_CAPTION)
            if not first or first != second:
                return None
            x, y, _, _ = second["rect"]
            # The dialog is laid out in twips: 15 to the pixel at 96 DPI.
            points = [(x + tx // 15, y + ty // 15) for tx, ty in (SETTINGS_LOCK_BOX, SETTINGS_OK)]
            return points if all(self.sway.pixel(px, py) != under for px, py in points) else None
        points = wait_until(settled_points, 10, "the settings dialog to be placed and drawn", interval=0)
        for px, py in points:
            self.sway.click(1, px, py)
        wait_until(lambda: self.window(SETTINGS_CAPTION) is None, 10, "the settings dialog to close", interval=0.05)

    def _menu_has_keys(self):
        # The menu opens at the pointer, to its right and below: once drawn there, it has the keyboard.
        x, y, w, h = self.rect
        return self.sway.pixel(x + w // 2 + 20, y + h // 2 + 10) not in ((255, 0, 0), (0, 255, 0))
