"""Paths with names outside ASCII under Wine: a wave file chosen in the settings plays from a folder and a file
named in three scripts, and the settings are read from a roaming profile folder named so. Lumitap hands every
path to Windows as UTF-16 (the wave path, the settings file); Wine honours the program's UTF-8 code page too,
so these hold as long as no path is cut or mangled on its way to the system."""

import math
import os
import struct
import unittest
import wave

from wineharness import GREEN, RED, WineLumitap, WineTestCase, wait_until

WAVE_HZ = 660
WAVE_MS = 400
# Not the defaults (red 255, green 65280): a window of these colours read its settings.
NORMAL = 0x80  # BGR: dark red
HIGH = 0x800000  # BGR: dark blue
FOLDER = "Zoë Ünï 名前"


def write_wave(path):
    rate = 48000
    frames = b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * WAVE_HZ * i / rate)))
                      for i in range(rate * WAVE_MS // 1000))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


def rgb(bgr):
    return bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF


class WinePathsTest(WineTestCase):
    def test_a_wave_file_named_outside_ascii_plays(self):
        folder = os.path.join(self.session.dir, "été ß 音")
        os.mkdir(folder)
        path = os.path.join(folder, "été ß 音.wav")
        write_wave(path)
        self.session.pulse.record()
        settings = {"PCSpeaker": "False", "SoundCard": "True", "Sound": self.session.windows_path(path)}
        with WineLumitap(self.session, settings) as app:
            app.wait_color(RED, timeout=20)
            app.press("a")
            app.wait_color(GREEN)
            app.release("a")

            def heard():
                return [(round(t.length_ms), round(hz or 0)) for t, hz in app.tones()]

            wait_until(lambda: [1 for ms, hz in heard() if abs(ms - WAVE_MS) < 30 and abs(hz - WAVE_HZ) < 10], 10,
                       f"{WAVE_MS} ms of {WAVE_HZ} Hz from the wave file (heard: {heard()})")

    def test_settings_read_from_a_profile_folder_named_outside_ascii(self):
        appdata = os.path.join(os.path.dirname(self.session.appdata), FOLDER)
        os.makedirs(os.path.join(appdata, "Lumitap"))
        with open(os.path.join(appdata, "Lumitap", "Lumitap.conf"), "w", encoding="utf-8") as f:
            f.write(f"[Settings]\nPCSpeaker=False\nSoundCard=False\nNormalColor={NORMAL}\nHighColor={HIGH}\n")
        user_folders = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders"
        self.session.wine("reg", "add", user_folders, "/v", "AppData", "/t", "REG_EXPAND_SZ", "/d",
                          self.session.windows_path(appdata), "/f")
        try:
            with WineLumitap(self.session, None) as app:
                app.wait_color(rgb(NORMAL), timeout=20)
                app.press("a")
                app.wait_color(rgb(HIGH))
                app.release("a")
                app.wait_color(rgb(NORMAL))
        finally:
            self.session.wine("reg", "add", user_folders, "/v", "AppData", "/t", "REG_EXPAND_SZ", "/d",
                              r"%USERPROFILE%\AppData\Roaming", "/f")


if __name__ == "__main__":
    unittest.main()
