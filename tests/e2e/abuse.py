"""Helpers of the abuse tests: the program run as an unprivileged user, its
resident memory, the settings file read as the program reads it, and the
default sound found in a capture."""

import os
import pwd
import subprocess

import audio_analysis as aa
import windows
from harness import Lumitap, binary

# The settings the program writes, with the values each may take.
TRUTH = {"True", "False"}
CLEAN_VALUES = {
    "WinLock": lambda v: v in {"0", "1"},
    "PCSpeaker": lambda v: v in TRUTH,
    "SoundCard": lambda v: v in TRUTH,
    "Frequency": lambda v: v.isdigit() and 29 <= int(v) <= 88,
    "Duration": lambda v: v.isdigit() and 1 <= int(v) <= 100,
    "Sound": lambda v: True,  # an embedded sound's id or a path
    "NormalColor": lambda v: v.lstrip("-").isdigit(),
    "HighColor": lambda v: v.lstrip("-").isdigit(),
    "TabDuration": lambda v: v.isdigit() and 1 <= int(v) <= 100,
}


def rss_kib(pid):
    """The resident memory of a process in KiB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError(f"no VmRSS for {pid}")


def decode_value(raw):
    """A value as the settings file stores it: plain, or quoted with backslash escapes."""
    raw = raw.strip(" \t")
    if len(raw) < 2 or raw[0] != '"' or raw[-1] != '"':
        return raw
    out, i, body = [], 0, raw[1:-1]
    escapes = {"n": "\n", "r": "\r", "t": "\t"}
    while i < len(body):
        c = body[i]
        if c != "\\" or i + 1 == len(body):
            out.append(c)
        else:
            i += 1
            e = body[i]
            if e == "x" and i + 2 < len(body) and all(h in "0123456789abcdefABCDEF" for h in body[i + 1:i + 3]):
                out.append(chr(int(body[i + 1:i + 3], 16)))
                i += 2
            else:
                out.append(escapes.get(e, e))
        i += 1
    return "".join(out)


def parse_settings(data):
    """{group: {key: value}} of a settings file's bytes; raises ValueError where the file is not one.
    Bytes that are not UTF-8 (kept as they were read, in a path above all) stand as lone surrogates."""
    text = data.decode("utf-8", errors="surrogateescape")
    groups, group = {}, None
    for line in text.split("\n"):
        line = line.rstrip("\r").strip(" \t")
        if not line or line[0] in ";#":
            continue
        if line[0] == "[" and line[-1] == "]":
            group = line[1:-1].strip(" \t")
            groups.setdefault(group, {})
            continue
        if "=" not in line or group is None:
            raise ValueError(f"not a settings line: {line!r}")
        key, value = line.split("=", 1)
        groups[group][key.strip(" \t")] = decode_value(value)
    return groups


def assert_clean_settings(test, data):
    """The file holds the nine settings, each in a form the program writes, and nothing else."""
    settings = parse_settings(data)
    test.assertEqual(set(settings), {"Settings"}, data)
    values = settings["Settings"]
    test.assertEqual(set(values), set(CLEAN_VALUES), data)
    for key, ok in CLEAN_VALUES.items():
        test.assertTrue(ok(values[key]), f"{key}={values[key]!r} in\n{data!r}")
    return values


def chimes(samples):
    """The default sound's segments in a capture: 320 ms, 988 Hz then 784 Hz."""
    found = []
    for seg in aa.segments(samples, min_gap_ms=50):
        if abs(seg.length_ms - 320) > 5:
            continue
        first = aa.zero_crossing_frequency(samples, aa.CAPTURE_RATE, seg.start + 480, seg.start + 5760)
        second = aa.zero_crossing_frequency(samples, aa.CAPTURE_RATE, seg.start + 6720, seg.start + 14400)
        if abs(first - 988) <= 15 and abs(second - 784) <= 15:
            found.append(seg)
    return found


def open_settings_and_ok(app):
    """Opens the settings dialog from the menu and saves it as it loaded."""
    dialog = windows.open_settings(app)
    app.focus(dialog)
    app.tap("Return")  # OK
    app.wait_window_closed(windows.SETTINGS_CAPTION)


class UnprivilegedLumitap(Lumitap):
    """The program run as an ordinary user, with a settings folder, home and audio
    capture that user owns. Root reads and writes any file whatever its mode, so
    under root (as in CI) the program runs as the user nobody; any other user is
    ordinary already and runs it as itself."""

    USER = "nobody"

    def _start_display(self):
        super()._start_display()
        self.switch = os.geteuid() == 0
        user = pwd.getpwnam(self.USER) if self.switch else pwd.getpwuid(os.geteuid())
        self.uid, self.gid = user.pw_uid, user.pw_gid
        os.chmod(self.dir, 0o755)
        for name in ("config", "home", "run"):
            path = os.path.join(self.dir, name)
            os.makedirs(path, mode=0o700, exist_ok=True)
            self.own(path)
        with open(self.audio_path, "wb"):
            pass
        self.own(self.audio_path)

    @property
    def env(self):
        env = super().env
        env.update({"HOME": os.path.join(self.dir, "home"), "XDG_RUNTIME_DIR": os.path.join(self.dir, "run")})
        return env

    def as_user(self, args):
        if not self.switch:
            return list(args)
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups", "--", *args]

    def command(self):
        return self.as_user([binary()])

    def write_settings(self, values):
        super().write_settings(values)
        self.own(os.path.dirname(self.settings_path))
        self.own(self.settings_path)

    def own(self, path):
        """Gives a file or folder to the program's user."""
        if self.switch:
            os.chown(path, self.uid, self.gid)

    def run_as_user(self, *args):
        return subprocess.run(self.as_user(args), env=self.env, capture_output=True, text=True, timeout=20)
