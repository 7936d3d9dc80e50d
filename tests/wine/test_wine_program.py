"""Lumitap.exe under Wine: start-up, colours on press and release, the error keys, the tone and an
embedded sound measured on the sound server, the Alt and F10 echo, settings kept across runs, and the key map
opened beside the main window."""

import json
import os
import time
import unittest

from wineharness import GREEN, KeyProbe, RED, WineLumitap, WineTestCase, wait_until
import audio_analysis as aa  # noqa: E402 (found through wineharness's path)
from harness import SCREEN  # noqa: E402
from keymap_board import MAP_CAPTION  # noqa: E402

QUIET = {"PCSpeaker": "False", "SoundCard": "False"}

# A tone is one block of the program's square wave (SquareTone: faded in and out over 3 ms) handed
# whole to the wave output. Wine's wave output feeds the sound server a period at a time (10 ms, its
# audio clients' default period), and what it writes after the stream ran dry is partly late for the
# server, which drops it: measured under Wine 8 with PulseAudio on a busy machine, tones lost 0 to 5
# ms of their start (beginning at full loudness) and, with several in a row, some held back the end
# of their last period until the next. What is the program's own is measured: the note's frequency,
# a length short of the note's by no more than a period, and, where both fades came through, the
# length to the millisecond. Short sounds with their loudness at the start (the "Click") may be lost
# whole this way: a test that must hear a sound plays a long one.
WINE_PERIOD_MS = 10
FADE_MS = 3.0


def level(samples, start, end):
    return max((abs(v) for v in samples[start:end]), default=0)


def tone_ends(samples, segment):
    """(whether the fade-in, whether the fade-out came through): the first or last millisecond of a faded end is
    at most a third as loud as the middle of the tone."""
    ms = segment.rate // 1000
    full = level(samples, segment.start + int(FADE_MS * ms), segment.end - int(FADE_MS * ms))
    return (level(samples, segment.start, segment.start + ms) < full / 2,
            level(samples, segment.end - ms, segment.end) < full / 2)


def log_events(app):
    """The key log's JSON lines so far."""
    return [json.loads(line) for line in app.output().splitlines() if line.startswith("{")]


class WineProgramTest(WineTestCase):
    def test_starts_red_and_shows_each_key_green_while_held(self):
        with WineLumitap(self.session, QUIET) as app:
            app.wait_color(RED, timeout=20)
            for key in ("a", "space", "F5", "Shift_L"):
                with self.subTest(key=key):
                    app.press(key)
                    app.wait_color(GREEN)
                    app.release(key)
                    app.wait_color(RED)

    def test_error_keys_stay_lit_for_the_error_time(self):
        # TabDuration 2: 1000 ms. Pause's early release is ignored; the other error keys, held, are
        # released by the timer. The Windows key reaches the window through the shortcut lock.
        with WineLumitap(self.session, QUIET | {"TabDuration": "2", "WinLock": "1"}) as app:
            app.wait_color(RED, timeout=20)
            for key in ("Pause", "Tab", "Super_L"):
                with self.subTest(key=key):
                    app.press(key)
                    pressed = time.monotonic()
                    app.wait_color(GREEN)
                    if key == "Pause":
                        app.release(key)
                    app.wait_color(RED, timeout=5)
                    self.assertGreater(time.monotonic() - pressed, 0.9)
                    if key != "Pause":
                        app.release(key)

    def test_tone_sounds_the_note_of_the_settings(self):
        # (settings, hertz, milliseconds) from the note table: note 288 and note 1060.
        cases = [({}, 1308, 39), ({"Frequency": "60", "Duration": "10"}, 262, 116)]
        for settings, hertz, ms in cases:
            with self.subTest(settings=settings):
                self.session.pulse.record()
                with WineLumitap(self.session, {"PCSpeaker": "True"} | settings) as app:
                    app.wait_color(RED, timeout=20)
                    app.press("a")
                    app.wait_color(GREEN)
                    app.release("a")
                    app.wait_color(RED)
                    [(segment, _)] = app.wait_tones(1, timeout=10)
                    # From the typical period: a busy machine can make Wine's output drop a stretch inside
                    # the tone, which a count of crossings over the whole tone would read as another pitch.
                    found = aa.steady_frequency(app.capture(), start=segment.start, end=segment.end)
                    self.assertAlmostEqual(found, hertz, delta=hertz * 0.02)
                    faded_in, faded_out = tone_ends(app.capture(), segment)
                    print(f"tone of {ms} ms at {hertz} Hz: {segment.length_ms:.1f} ms recorded, its start "
                          f"{'whole' if faded_in else 'cut by Wine'}, its end {'whole' if faded_out else 'cut by Wine'}",
                          flush=True)
                    # The level threshold of the measure leaves out some 0.2 ms of each fade.
                    if faded_in and faded_out:
                        self.assertAlmostEqual(segment.length_ms, ms - 0.4, delta=1)
                    else:
                        self.assertLessEqual(segment.length_ms, ms)
                        self.assertGreaterEqual(segment.length_ms, ms - WINE_PERIOD_MS)

    def test_embedded_sound_plays_from_memory(self):
        # Sound 101, "Beep": 316 ms of 8-bit samples at 8000 Hz.
        self.session.pulse.record()
        with WineLumitap(self.session, {"PCSpeaker": "False", "SoundCard": "True", "Sound": "101"}) as app:
            app.wait_color(RED, timeout=20)
            app.press("a")
            app.wait_color(GREEN)
            app.release("a")
            wait_until(lambda: [t for t, _ in app.tones() if abs(t.length_ms - 316) < 20], 10, "316 ms of sound")

    def test_alt_and_f10_echo_once_injected_and_not_shown(self):
        # (key, virtual-key code, scan code): the log gives Windows' own codes. A low-level hook
        # sees the left Alt key as VK_LMENU (164), the injected one as it was injected, VK_MENU.
        keys = [("Alt_L", 18, 56), ("F10", 121, 68), ("a", 65, 30)]
        hook_vk = {18: 164, 121: 121}
        probe = KeyProbe(self.session)
        self.addCleanup(probe.close)
        with WineLumitap(self.session, QUIET, args=["--log=json"]) as app:
            app.wait_color(RED, timeout=20)
            for key, vk, _ in keys[:2]:
                with self.subTest(key=key):
                    probe.clear()
                    app.press(key)
                    app.wait_color(GREEN)
                    app.release(key)
                    app.wait_color(RED)
                    probe.wait_for(f"up {vk} injected")
                    real = hook_vk[vk]
                    seen = [line for line in probe.lines if line.split()[1] in (str(vk), str(real))]
                    self.assertEqual(seen, [f"down {real}", f"up {real}", f"down {vk} injected", f"up {vk} injected"])
            # A last key: the echo, had it reached the window, would be logged before it.
            app.tap("a")
            events = wait_until(lambda: log_events(app) if ("release", 65) in
                                [(e["event"], e["vk"]) for e in log_events(app)] else None, 10, "the log of 'a'")
            self.assertEqual([(e["event"], e["vk"], e["keycode"]) for e in events],
                             [(event, vk, scan) for _, vk, scan in keys for event in ("press", "release")])

    def test_settings_saved_in_one_run_are_read_in_the_next(self):
        with WineLumitap(self.session, None) as app:
            app.wait_color(RED, timeout=20)
            self.assertFalse(os.path.exists(self.session.settings_path))
            app.click(3, 20, 20)
            app.wait_menu()
            app.tap("s")  # "&Sound Card Audio", the first of the two items with S
            app.tap("Return")
            wait_until(lambda: app.read_settings().get("SoundCard", "").strip() == "True", 10, "the audio choice to be saved")
        # The next run plays the sound card's sound, not the tone, on its first key. The default one,
        # the "Click", is too short to be sure to come through Wine whole (see above): the saved file is
        # given the "Beep" (sound 101, 316 ms) beside what the first run saved.
        with open(self.session.settings_path) as f:
            lines = [line.rstrip("\r\n") for line in f if not line.startswith("Sound=")]
        group = lines.index("[Settings]")
        with open(self.session.settings_path, "w") as f:
            f.write("\n".join(lines[:group + 1] + ["Sound=101"] + lines[group + 1:]) + "\n")
        self.session.pulse.record()
        with WineLumitap(self.session, "keep") as app:
            app.wait_color(RED, timeout=20)
            app.press("a")
            app.wait_color(GREEN)
            app.release("a")
            app.wait_color(RED)
            [(segment, hertz)] = app.wait_tones(1, timeout=10)
            self.assertNotAlmostEqual(hertz, 1308, delta=40)
            self.assertAlmostEqual(segment.length_ms, 316, delta=20)


    def test_the_key_map_opens_beside_the_main_window(self):
        with WineLumitap(self.session, QUIET, args=["--map"]) as app:
            app.wait_color(RED, timeout=20)
            found = app.wait_window(MAP_CAPTION, timeout=20)
            (x, y, w, h), (mx, my, mw, mh) = app.geometry(), app.geometry(found)
            overlap = min(x + w, mx + mw) > max(x, mx) and min(y + h, my + mh) > max(y, my)
            self.assertFalse(overlap, f"the map {(mx, my, mw, mh)} lies over the main window {(x, y, w, h)}")
            self.assertTrue(mx >= 0 and my >= 0 and mx + mw <= SCREEN[0] and my + mh <= SCREEN[1],
                            f"the map {(mx, my, mw, mh)} is not within the screen {SCREEN}")


if __name__ == "__main__":
    unittest.main()
