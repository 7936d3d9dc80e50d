"""Runs the real lumitap binary on its own virtual X display and drives it.

    with Lumitap({"TabDuration": "4"}) as app:
        app.press("a")
        app.wait_color(GREEN)
        app.release("a")
        app.wait_color(RED)
        tones = app.tones()

Each instance starts its own Xvfb (display number chosen by Xvfb itself), its
own settings folder with a Lumitap.conf written from the given dictionary and
its own audio capture (SDL's disk driver). Keys and clicks go through xdotool
(XTest), as a user's would. Pixels are read straight from Xvfb's framebuffer
file, so polling is cheap. There is no window manager; the harness gives the
window the keyboard focus itself.

Every wait has a deadline; nothing sleeps a fixed time in the hope that the
program is ready. Every process started here is ended on exit.

Python standard library only. Needs Xvfb, xdotool and ImageMagick's import.
"""

import json
import mmap
import os
import queue
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import audio_analysis  # noqa: E402

RED = (255, 0, 0)
GREEN = (0, 255, 0)

CAPTION = "Lumitap 1.3"
FAILURE_SHOTS = os.path.join(tempfile.gettempdir(), "lumitap-e2e-failures")
SCREEN = (1024, 768)


class HarnessError(AssertionError):
    pass


def wait_until(predicate, timeout, what, interval=0.005):
    """Polls predicate until it returns a true value, which is returned; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise HarnessError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def in_ci():
    """True in CI (CI=true), where nothing is skipped: what a test needs and lacks is a failure."""
    return os.environ.get("CI") == "true"


def skip_or_fail(reason):
    """Skips the calling test with its reason; in CI fails it instead."""
    if in_ci():
        raise HarnessError(f"{reason} (in CI nothing is skipped)")
    raise unittest.SkipTest(reason)


def require(*tools, missing=()):
    """Skips the calling test when a tool it needs is not on the PATH (or something named in missing is absent);
    in CI a missing tool is a failure."""
    missing = [t for t in tools if not shutil.which(t)] + list(missing)
    if missing:
        skip_or_fail(f"needs {', '.join(missing)} (scripts/install-deps.sh installs them)")


class Lines:
    """A child's output stream, read line by line on a thread of its own, so that every wait
    for a line has a deadline. The lines read so far stay in self.seen."""

    def __init__(self, stream, name="the program", limit=None):
        """limit: stop reading after that many lines, so that the test may close the stream then."""
        self.name = name
        self.seen = []
        self._queue = queue.Queue()
        self._ended = False
        self._limit = limit
        self._done = threading.Event()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        try:
            self._read_lines(stream)
        finally:
            self._done.set()

    def wait_end(self, timeout=5):
        """Waits until the stream has been read to its end (or the line limit), so that self.seen holds all
        the child wrote; best effort: a stream another process still holds open is left after timeout s."""
        self._done.wait(timeout)

    def _read_lines(self, stream):
        try:
            for line in stream:
                if isinstance(line, bytes):
                    line = line.decode(errors="replace")
                line = line.rstrip("\n")
                self.seen.append(line)
                self._queue.put(line)
                if self._limit is not None and len(self.seen) >= self._limit:
                    return
        except (OSError, ValueError):
            pass
        self._queue.put(None)

    def next(self, timeout=10):
        """The next line; fails when none comes within timeout seconds or the stream ends."""
        if self._ended:
            raise HarnessError(f"{self.name} has ended its output")
        try:
            line = self._queue.get(timeout=timeout)
        except queue.Empty:
            raise HarnessError(f"{self.name} printed no line within {timeout} s") from None
        if line is None:
            self._ended = True
            raise HarnessError(f"{self.name} ended its output")
        return line

    def expect(self, word, timeout=10, errors=None):
        """Waits for the next line and fails unless it is word; errors: a Lines of the child's standard error."""
        try:
            line = self.next(timeout)
        except HarnessError as e:
            line = str(e)
        if line.strip() != word:
            detail = f": {errors.text()}" if errors else ""
            raise HarnessError(f"{self.name} said '{line.strip()}', not '{word}'{detail}")
        return line

    def text(self):
        return "".join(line + "\n" for line in self.seen)

    def wait_count(self, count, timeout=10):
        """Waits until count lines have been read; returns them all."""
        return wait_until(lambda: len(self.seen) >= count and list(self.seen), timeout,
                          f"{count} lines from {self.name} (have {len(self.seen)}: {self.seen})")


def binary():
    path = os.environ.get("LUMITAP_BIN")
    if not path:
        build = os.environ.get("LUMITAP_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
        path = os.path.join(build, "lumitap")
    return os.path.abspath(path)


def tool(name):
    """A helper program built under tests/tools."""
    build = os.environ.get("LUMITAP_BUILD_DIR") or os.path.dirname(binary())
    return os.path.join(build, "tests", "tools", name)


class Framebuffer:
    """Xvfb's screen as an XWD image mapped from the file Xvfb draws into."""

    def __init__(self, path):
        self._file = open(path, "rb")
        self._map = mmap.mmap(self._file.fileno(), 0, access=mmap.ACCESS_READ)
        fields = struct.unpack(">25I", self._map[:100])
        header_size, byte_order, bits_per_pixel = fields[0], fields[7], fields[11]
        self.bytes_per_line, ncolors = fields[12], fields[19]
        self.width, self.height = fields[4], fields[5]
        self.masks = fields[14:17]
        if bits_per_pixel != 32:
            raise HarnessError(f"unexpected framebuffer depth {bits_per_pixel}")
        self._order = "<I" if byte_order == 0 else ">I"
        self._offset = header_size + ncolors * 12

    def pixel(self, x, y):
        return self.grab((x, y, 1, 1)).pixel(x, y)

    def grab(self, rect):
        """A copy of a rectangle of the screen (x, y, width, height), taken at one moment: a poll that reads
        several pixels reads them all from one grab."""
        x, y, w, h = rect
        if not (0 <= x and 0 <= y and w > 0 and h > 0 and x + w <= self.width and y + h <= self.height):
            raise HarnessError(f"{rect} is not on the screen")
        start = self._offset + y * self.bytes_per_line
        return Grab(self, rect, self._map[start:start + h * self.bytes_per_line])

    def png(self, rect):
        """A rectangle of the screen as a PNG image."""
        return self.grab(rect).png()

    def close(self):
        self._map.close()
        self._file.close()


class Grab:
    """Pixels of a rectangle of the screen copied at one moment; read in screen coordinates."""

    def __init__(self, fb, rect, data):
        self.rect, self._data, self._fb = rect, data, fb
        self._unpack = struct.Struct(fb._order).unpack_from

    def pixel(self, x, y):
        x0, y0, w, h = self.rect
        if not (x0 <= x < x0 + w and y0 <= y < y0 + h):
            raise HarnessError(f"pixel {x},{y} is not in the grab {self.rect}")
        (value,) = self._unpack(self._data, (y - y0) * self._fb.bytes_per_line + x * 4)
        return tuple((value & m) >> ((m & -m).bit_length() - 1) for m in self._fb.masks)

    def rows(self):
        """Each line of the rectangle as its channels: [(r bytes, g bytes, b bytes)], one byte a pixel."""
        x0, _, w, h = self.rect
        shifts = [((m & -m).bit_length() - 1) // 8 for m in self._fb.masks]
        if self._fb._order == ">I":
            shifts = [3 - c for c in shifts]
        lines = []
        for j in range(h):
            start = j * self._fb.bytes_per_line + x0 * 4
            line = self._data[start:start + w * 4]
            lines.append(tuple(line[c::4] for c in shifts))
        return lines

    def png(self):
        _, _, w, h = self.rect
        raw = bytearray()
        for r, g, b in self.rows():
            row = bytearray(w * 3)
            row[0::3], row[1::3], row[2::3] = r, g, b
            raw += b"\0" + row

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b""))


def log_tail(path, chars=4000):
    """The end of a log file (all of it when chars is None), or "" where there is none yet."""
    try:
        with open(path, errors="replace") as f:
            text = f.read()
    except (OSError, TypeError):
        return ""
    return text if chars is None else text[-chars:]


class Session:
    """Started by _start() on entry and ended by close() on exit, or as soon as starting fails midway."""

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False


class Program(Session):
    """What every way of running the program under test shares: its own folder (self.dir) with its settings,
    its process (self.proc) and what it printed."""

    def __init__(self, settings=None, args=()):
        self.settings = settings
        self.args = list(args)
        self.dir = None
        self.proc = None

    def _make_folder(self, prefix):
        """Its own folder, with the settings file when it has settings (self.settings)."""
        self.dir = tempfile.mkdtemp(prefix=prefix)
        if self.settings is not None:
            self.write_settings(self.settings)

    def close(self):
        """Ends the program and removes its folder."""
        if self.proc:
            _end(self.proc)
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None

    @property
    def settings_path(self):
        return os.path.join(self.dir, "config", "Lumitap", "Lumitap.conf")

    def write_settings(self, values):
        os.makedirs(os.path.dirname(self.settings_path), exist_ok=True)
        text = "[Settings]\n" + "".join(f"{k}={v}\n" for k, v in values.items())
        tmp = self.settings_path + ".tmp"
        with open(tmp, "w") as f:
            f.write(text)
        os.replace(tmp, self.settings_path)

    def read_settings(self):
        values = {}
        try:
            with open(self.settings_path) as f:
                for line in f:
                    if "=" in line:
                        key, value = line.rstrip("\n").split("=", 1)
                        values[key] = value
        except FileNotFoundError:
            pass
        return values

    def _launch(self, command):
        """Starts the program, its standard output and error collected together."""
        self.proc = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)
        self._output = []
        self._collector = threading.Thread(target=self._collect_output, daemon=True)
        self._collector.start()

    def _collect_output(self):
        for line in self.proc.stdout:
            self._output.append(line.decode(errors="replace"))

    def output(self):
        return "".join(self._output)

    def wait_exit(self, timeout=10):
        """The program's exit status once it has ended and all it printed has been read."""
        try:
            status = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"lumitap still runs after {timeout} s") from None
        self._read_to_end()
        return status

    def _read_to_end(self, timeout=5):
        """Waits for the reader of the program's output to reach its end: it runs behind the program."""
        self._collector.join(timeout)


class Lumitap(Program):
    """The program under test. settings: the keys of the [Settings] group, or None for no file."""

    DEPTH = 24  # of the screen: bits per pixel

    def __init__(self, settings=None, extra_env=None, start=True, args=()):
        super().__init__(settings, args)
        self.extra_env = extra_env or {}
        self.start_app = start
        self.xvfb = None
        self.fb = None
        self.wid = None
        self._clients = []

    # Life cycle -------------------------------------------------------------

    def _start(self):
        self._start_display()
        if self.settings is not None:
            self.write_settings(self.settings)
        if self.start_app:
            self.start()

    def _start_display(self):
        self.dir = tempfile.mkdtemp(prefix="lumitap-e2e.")
        fbdir = os.path.join(self.dir, "fb")
        os.mkdir(fbdir)
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x{self.DEPTH}",
             "-fbdir", fbdir, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_fd], [], [], left)[0]:
                os.close(read_fd)
                raise HarnessError("Xvfb did not start")
            chunk = os.read(read_fd, 16)
            if not chunk:
                os.close(read_fd)
                raise HarnessError("Xvfb ended while starting")
            number += chunk
        os.close(read_fd)
        self.display = ":" + number.decode().strip()
        if self.DEPTH == 24:  # in 32-bit pixels, as the pixels are read
            self.fb = Framebuffer(os.path.join(fbdir, "Xvfb_screen0"))

    @property
    def env(self):
        """The environment for programs on this display, with this instance's settings folder."""
        env = dict(os.environ)
        env.update({
            "DISPLAY": self.display,
            "XDG_CONFIG_HOME": os.path.join(self.dir, "config"),
            "XDG_RUNTIME_DIR": self.dir,
            "QT_QPA_PLATFORM": "xcb",
            "SDL_AUDIODRIVER": "disk",
            "SDL_DISKAUDIOFILE": self.audio_path,
        })
        env.pop("WAYLAND_DISPLAY", None)
        env.update(self.extra_env)
        return env

    @property
    def audio_path(self):
        return os.path.join(self.dir, "audio.raw")

    def command(self):
        """The command line that starts the program, with its options (args)."""
        return [binary(), *self.args]

    def start(self):
        self._launch(self.command())
        self.wid = wait_until(self._find_window, 20, "the main window to be mapped", interval=0.05)
        self.park_pointer()
        self.focus()

    def _find_window(self):
        if self.proc.poll() is not None:
            raise HarnessError(f"lumitap ended early with {self.proc.returncode}:\n{self.output()}")
        return self.find_window(CAPTION)

    def __exit__(self, kind, error, trace):
        # The screen as it was when a test failed, for its report.
        if kind is not None and not issubclass(kind, unittest.SkipTest) and self.dir:
            try:
                print(f"\nThe screen at the failure: {self.failure_screenshot()}", file=sys.stderr, flush=True)
            except Exception as e:  # noqa: BLE001 (the failure itself is what counts)
                print(f"\nNo screenshot of the failure: {e}", file=sys.stderr, flush=True)
        return super().__exit__(kind, error, trace)

    def close(self):
        for p in self._clients:
            _end(p)
        if self.proc:
            _end(self.proc)
        if self.fb:
            self.fb.close()
            self.fb = None
        if self.xvfb:
            _end(self.xvfb)
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None

    # X clients --------------------------------------------------------------

    def xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True, timeout=20)
        if check and r.returncode != 0:
            raise HarnessError(f"xdotool {' '.join(map(str, args))} failed: {r.stderr.strip()}")
        return r.stdout

    def spawn(self, args):
        """Starts another X client on this display; it is ended on close."""
        p = subprocess.Popen(args, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        self._clients.append(p)
        return p

    def find_window(self, caption):
        """The id of a visible window of that exact title on this display, or None."""
        ids = self.xdotool("search", "--onlyvisible", "--name", f"^{caption}$", check=False).split()
        return int(ids[0]) if ids else None

    def wait_window(self, caption, timeout=10):
        """Waits until a window of that title is visible; returns its id."""
        return wait_until(lambda: self.find_window(caption), timeout, f"the window '{caption}'", interval=0.02)

    def wait_window_closed(self, caption, timeout=10):
        wait_until(lambda: self.find_window(caption) is None, timeout, f"the window '{caption}' to close",
                   interval=0.02)

    def assert_no_window(self, caption, seconds):
        """Fails if a window of that title shows within the given seconds (a time derived from how long such
        a window took to show in the same run)."""
        deadline = time.monotonic() + seconds
        while True:
            if self.find_window(caption):
                raise HarnessError(f"the window '{caption}' showed")
            if time.monotonic() > deadline:
                return
            time.sleep(0.02)

    def keys(self, *steps):
        """Sends keys from one client with exact gaps (tests/tools/xkeyseq): "a+" presses, "a-" releases,
        a number waits that many milliseconds."""
        result = subprocess.run([tool("xkeyseq"), *map(str, steps)], env=self.env, capture_output=True, text=True,
                                timeout=30)
        if result.returncode != 0:
            raise HarnessError(f"xkeyseq failed: {result.stderr}")

    def focus(self, wid=None):
        self.xdotool("windowfocus", "--sync", wid or self.wid)

    def close_window(self):
        """Closes the main window as a window manager's close button would."""
        subprocess.run([tool("xclosewindow"), str(self.wid)], env=self.env, check=True, timeout=20)

    def menu_window(self):
        """The id of an open popup menu of the program, or None."""
        others = [w for w in self.visible_windows() if w != self.wid]
        return others[0] if others else None

    def wait_menu(self, timeout=5):
        return wait_until(self.menu_window, timeout, "the context menu to open", interval=0.02)

    def press(self, key):
        self.xdotool("keydown", key)

    def release(self, key):
        self.xdotool("keyup", key)

    def tap(self, key):
        self.press(key)
        self.release(key)

    def answer_key(self, key="a", timeout=5):
        """Presses and releases a key, waiting for the default highlight and then the default normal colour."""
        self.press(key)
        self.wait_color(GREEN, timeout=timeout)
        self.release(key)
        self.wait_color(RED, timeout=timeout)

    def geometry(self, wid=None):
        """(x, y, width, height) of a window on the screen."""
        out = self.xdotool("getwindowgeometry", "--shell", wid or self.wid)
        v = dict(line.split("=", 1) for line in out.split())
        return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])

    def visible_windows(self):
        """Ids of the program's visible windows (the main window, an open menu, dialogs)."""
        out = self.xdotool("search", "--onlyvisible", "--pid", self.proc.pid, check=False)
        return [int(w) for w in out.split()]

    def click(self, button, x, y):
        """Clicks a mouse button (1 left, 2 middle, 3 right) at window coordinates."""
        self.move(x, y)
        self.xdotool("click", button)

    def park_pointer(self, x=SCREEN[0] - 1, y=SCREEN[1] - 1):
        """Moves the pointer, which Xvfb draws into its framebuffer, off the window
        (or, for a window that fills the screen, off the sample points)."""
        self._move_to(x, y)

    def move(self, x, y):
        wx, wy, _, _ = self.geometry()
        self._move_to(wx + x, wy + y)

    def _move_to(self, x, y):
        # xdotool's --sync waits (15 s) for a motion that never comes when the pointer is already there.
        where = dict(v.split(":") for v in self.xdotool("getmouselocation").split()[:2])
        if (int(where["x"]), int(where["y"])) != (x, y):
            self.xdotool("mousemove", "--sync", x, y)

    # Pixels -----------------------------------------------------------------

    def pixel(self, x, y, wid=None):
        """(r, g, b) at window coordinates."""
        wx, wy, _, _ = self._geometry_cached(wid)
        return self.fb.pixel(wx + x, wy + y)

    def grab(self, wid=None, rect=None):
        """The window's pixels at one moment (or those of rect, in window coordinates): .pixel(x, y) in
        window coordinates."""
        wx, wy, w, h = self._geometry_cached(wid)
        x, y, w, h = rect or (0, 0, w, h)
        return WindowGrab(self.fb.grab((wx + x, wy + y, w, h)), wx, wy)

    def _geometry_cached(self, wid):
        if wid is None or wid == self.wid:
            if getattr(self, "_main_geometry", None) is None:
                self._main_geometry = self.geometry()
            return self._main_geometry
        return self.geometry(wid)

    def forget_geometry(self):
        """Call after the window moved or changed size."""
        self._main_geometry = None

    def pixel_at_center(self):
        _, _, w, h = self._geometry_cached(None)
        return self.pixel(w // 2, h // 2)

    def points(self):
        """Sample points over the whole client area: corners, edges and centre."""
        _, _, w, h = self._geometry_cached(None)
        xs, ys = (0, w // 2, w - 1), (0, h // 2, h - 1)
        return [(x, y) for x in xs for y in ys]

    def whole_window_is(self, rgb):
        grab = self.grab()
        return all(grab.pixel(x, y) == tuple(rgb) for x, y in self.points())

    def wait_color(self, rgb, timeout=5, everywhere=True):
        """Waits until the window shows rgb (at all sample points, or the centre); returns the seconds waited."""
        rgb = tuple(rgb)
        start = time.monotonic()
        check = (lambda: self.whole_window_is(rgb)) if everywhere else (lambda: self.pixel_at_center() == rgb)
        try:
            wait_until(check, timeout, f"the window to show {rgb}")
        except HarnessError:
            shot = self.failure_screenshot()
            raise HarnessError(f"the window shows {self.pixel_at_center()}, not {rgb}, after {timeout} s;"
                               f" the screen is in {shot}") from None
        return time.monotonic() - start

    def failure_screenshot(self):
        """Saves the whole screen for a failure message; returns the path."""
        os.makedirs(FAILURE_SHOTS, exist_ok=True)
        path = os.path.join(FAILURE_SHOTS, f"screen-{os.getpid()}-{time.strftime('%H%M%S')}-{time.monotonic_ns()}.png")
        if self.fb:
            with open(path, "wb") as f:
                f.write(self.fb.png((0, 0, self.fb.width, self.fb.height)))
        else:
            subprocess.run(["import", "-window", "root", path], env=self.env, check=False, timeout=30)
        return path

    def screenshot(self, path, wid=None):
        """Saves a window's picture (for a report: a passing test saves none)."""
        if self.fb:
            with open(path, "wb") as f:
                f.write(self.fb.png(self.geometry(wid)))
        else:
            subprocess.run(["import", "-window", str(wid or self.wid), path], env=self.env, check=True, timeout=30)

    # Audio ------------------------------------------------------------------

    def capture(self):
        """The samples recorded so far (48 kHz mono)."""
        try:
            return audio_analysis.read_raw(self.audio_path)
        except FileNotFoundError:
            return []

    def tones(self, **kwargs):
        """[(segment, hertz)] of every sound in the capture so far."""
        return self._tones_of(self.capture(), **kwargs)

    @staticmethod
    def _tones_of(samples, **kwargs):
        return [(s, audio_analysis.segment_frequency(samples, s))
                for s in audio_analysis.segments(samples, **kwargs)]

    def wait_tones(self, count, timeout=5, **kwargs):
        """Waits until the capture holds at least count sounds that have ended; returns them."""
        # Longer than a gap that joins two stretches into one sound: nothing recorded later can lengthen it.
        quiet_ms = max(60.0, kwargs.get("min_gap_ms", 20.0))

        def enough():
            # Sounds and quiet from one read: the capture grows while it is measured, and a later, longer read
            # would show quiet after a sound that was cut off only by the end of the earlier one.
            samples = self.capture()
            recorded_ms = len(samples) * 1000.0 / audio_analysis.CAPTURE_RATE
            done = [t for t in self._tones_of(samples, **kwargs) if recorded_ms - t[0].end_ms > quiet_ms]
            return done if len(done) >= count else None
        return wait_until(enough, timeout, f"{count} sound(s) in the capture", interval=0.05)


class WindowGrab:
    """A Grab read in a window's coordinates."""

    def __init__(self, grab, wx, wy):
        self.screen, self._wx, self._wy = grab, wx, wy

    def pixel(self, x, y):
        return self.screen.pixel(self._wx + x, self._wy + y)

    def pixels(self):
        """Every pixel, row by row."""
        x0, y0, w, h = self.screen.rect
        return [self.screen.pixel(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)]


class LoggingLumitap(Lumitap):
    """The program with command-line options (--log above all), its standard output and error read apart:
    self.out and self.err (Lines). read_output=False leaves standard output to the test."""

    def __init__(self, options, settings=None, read_output=True, **kwargs):
        super().__init__({} if settings is None else settings, args=options, **kwargs)
        self.read_output = read_output
        self.out = self.err = None

    def _launch(self, command):
        self.proc = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
        self.err = Lines(self.proc.stderr, "lumitap's standard error")
        if self.read_output:
            self.out = Lines(self.proc.stdout, "lumitap's standard output")

    def output(self):
        return self.err.text() if self.err else ""

    def _read_to_end(self, timeout=5):
        for lines in (self.err, self.out):
            if lines:
                lines.wait_end(timeout)

    errors = output

    @property
    def lines(self):
        """The lines of standard output so far."""
        return self.out.seen

    def records(self):
        return [json.loads(line) for line in list(self.lines)]

    def wait_records(self, count, timeout=10):
        self.out.wait_count(count, timeout)
        return self.records()

    def end(self, how):
        """Ends the program as a user would (a signal, or "window close"); its exit status once it has ended
        and printed its summary."""
        if how == "window close":
            self.close_window()
        else:
            self.proc.send_signal(how)
        status = self.wait_exit()
        wait_until(lambda: "Lumitap key log:" in self.errors(), 5, "the summary")
        return status


class KeySpy:
    """Another X client (tests/tools/xkeyspy) that takes the given keys as desktop shortcuts
    and also listens on a window of its own; collects the key events it gets."""

    def __init__(self, app, *keysyms):
        self.app = app
        self.proc = app.spawn([tool("xkeyspy"), *keysyms])
        self.errors = Lines(self.proc.stderr, "xkeyspy")
        self.out = Lines(self.proc.stdout, "xkeyspy")
        header = self.out.next().split()
        if len(header) != 2 or header[0] != "window":
            raise HarnessError(f"xkeyspy did not start: {' '.join(header)} {self.errors.text()}")
        self.window = int(header[1])
        self.out.expect("ready", errors=self.errors)
        self._from = len(self.out.seen)

    def events(self):
        return [line.strip() for line in self.out.seen[self._from:]]

    def wait_for(self, line, timeout=5):
        wait_until(lambda: line in self.events(), timeout, f"xkeyspy to get '{line}'")

    def clear(self):
        self._from = len(self.out.seen)


def _end(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(10)
    for stream in (proc.stdout, proc.stderr, proc.stdin):
        if stream:
            try:
                stream.close()
            except OSError:
                pass
