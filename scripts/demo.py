"""Shows Lumitap working on a virtual display: presses keys, opens the menu,
both dialogs and the key map with its rollover test, and saves a screenshot of
each step and the recorded audio.

    python3 scripts/demo.py [FOLDER]

Runs the program in build/ (or $LUMITAP_BIN) with fresh default settings. The
folder (a new one under /tmp unless given) is named at the end."""

import os
import sys
import tempfile
import time
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
os.environ.setdefault("LUMITAP_BIN", os.path.join(ROOT, "build", "lumitap"))

import audio_analysis  # noqa: E402
import windows  # noqa: E402
from harness import GREEN, RED, HarnessError, Lumitap, wait_until  # noqa: E402


class Demo:
    def __init__(self, app, folder):
        self.app = app
        self.folder = folder
        self.shots = []
        self.started = time.monotonic()

    def shot(self, name, what, rect=None):
        windows.save_png(self.app, rect or self.app.geometry(), os.path.join(self.folder, name))
        self.shots.append((name, what))

    def step(self, text):
        print(f"  {time.monotonic() - self.started:5.1f} s  {text}", flush=True)

    def run(self):
        app = self.app
        app.wait_color(RED)
        self.shot("1-red.png", "the window at rest, in the normal colour")

        self.step("holding A: the window turns green and a tone sounds")
        app.press("a")
        app.wait_color(GREEN)
        self.shot("2-green.png", "while A is held, in the highlight colour")
        app.release("a")
        app.wait_color(RED)
        app.wait_tones(1)

        self.step("tapping Pause, an error key: it stays green for the error highlight length")
        app.press("Pause")
        app.wait_color(GREEN)
        app.release("Pause")
        released = time.monotonic()
        self.shot("3-pause-held-on.png", "Pause already released, still shown for the error highlight length")
        app.wait_color(RED, timeout=10)
        held = time.monotonic() - released
        app.wait_tones(2)

        self.step("tapping Alt: green while held, like any other key")
        app.press("Alt_L")
        app.wait_color(GREEN)
        app.release("Alt_L")
        app.wait_color(RED)
        app.wait_tones(3)

        self.step("right-click: the context menu; choosing Sound Card Audio")
        menu = windows.open_menu(app)
        windows.settle(app, menu)
        self.shot("4-menu.png", "the right-click menu", windows.union(app.geometry(), app.geometry(menu)))
        for key in ("s", "Return"):  # the first S selects Sound Card Audio, Return chooses it
            app.xdotool("key", key)
        wait_until(lambda: app.menu_window() is None, 10, "the menu to close")

        self.step("tapping B: now the sound card's click plays")
        app.focus()
        app.tap("b")
        app.wait_tones(4)

        self.step("opening Settings from the menu")
        wid = windows.open_dialog(app, windows.SETTINGS_KEYS, windows.SETTINGS_CAPTION)
        self.shot("5-settings.png", "the settings dialog", app.geometry(wid))
        windows.close_dialog(app, wid, windows.SETTINGS_CAPTION)

        self.step("opening About Lumitap from the menu: its sound plays")
        wid = windows.open_dialog(app, windows.ABOUT_KEYS, windows.ABOUT_CAPTION)
        self.shot("6-about.png", "the About box", app.geometry(wid))
        windows.close_dialog(app, wid, windows.ABOUT_CAPTION)

        self.step("opening the Key Map from the menu, typing a few keys")
        app.focus()
        windows.open_menu(app)
        app.xdotool("key", "m")
        keymap = wait_until(lambda: windows.find_window(app, "Lumitap Key Map"), 10, "the key map", interval=0.05)
        # The main window top left and the map below it, as a window manager would place them on a larger screen:
        # the main window's menu stays where the demo right-clicks it.
        app.xdotool("windowmove", "--sync", app.wid, 0, 0)
        app.forget_geometry()
        app.xdotool("windowmove", "--sync", keymap, 0, app.geometry()[3] + 20)
        windows.settle(app, keymap)
        app.focus()
        for key in ("q", "w", "e", "r", "t", "y"):
            app.tap(key)

        self.step("starting the rollover test from the key map's menu and holding most of the home row")
        x, y, w, _ = app.geometry(keymap)
        app.xdotool("mousemove", "--sync", x + w // 2, y + 10)
        app.xdotool("click", 3)
        wait_until(lambda: len(app.visible_windows()) > 2, 10, "the key map's menu", interval=0.05)
        app.park_pointer()
        app.xdotool("key", "t")
        app.focus()
        # Six of its eight keys: the two not held yet show their outline alone.
        home_row = ("a", "s", "d", "f", "j", "k")
        for key in home_row:
            app.press(key)
        windows.settle(app, keymap)
        self.shot("7-keymap-rollover.png", "the key map's rollover test, six keys of the home row held",
                  app.geometry(keymap))
        for key in reversed(home_row):
            app.release(key)
        app.tap("Return")

        self.step("choosing Exit from the menu")
        app.focus()
        windows.open_menu(app)
        app.xdotool("key", "e")
        status = app.wait_exit()
        self.save_audio()
        return status, held

    def save_audio(self):
        with open(self.app.audio_path, "rb") as f:
            raw = f.read()
        with wave.open(os.path.join(self.folder, "audio.wav"), "wb") as out:
            out.setnchannels(audio_analysis.CAPTURE_CHANNELS)
            out.setsampwidth(audio_analysis.CAPTURE_SAMPLE_BYTES)
            out.setframerate(audio_analysis.CAPTURE_RATE)
            out.writeframes(raw)
        samples = audio_analysis.read_raw(self.app.audio_path)
        self.sounds = [(s, audio_analysis.segment_frequency(samples, s)) for s in audio_analysis.segments(samples)]


def main():
    folder = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else tempfile.mkdtemp(prefix="lumitap-demo."))
    os.makedirs(folder, exist_ok=True)
    print(f"Running Lumitap ({os.environ['LUMITAP_BIN']}) on a virtual display:", flush=True)
    try:
        with Lumitap() as app:
            demo = Demo(app, folder)
            try:
                status, held = demo.run()
            except HarnessError:
                # What the screen showed when the step failed, for the report.
                screen = (0, 0, app.fb.width, app.fb.height)
                windows.save_png(app, screen, os.path.join(folder, "failed-screen.png"))
                print(f"The program said:\n{app.output()}")
                raise
    except HarnessError as error:
        print(f"\nThe demo failed: {error}\nWhat it saved is in {folder}.")
        return 1
    print(f"\nLumitap ended with status {status}. Pause stayed green {held:.2f} s after its release.")
    print(f"Screenshots and audio are in {folder}:")
    for name, what in demo.shots:
        print(f"  {name:20} {what}")
    print(f"  {'audio.wav':20} the recording (48 kHz mono), {len(demo.sounds)} sounds:")
    for segment, hertz in demo.sounds:
        print(f"  {'':20}   at {segment.start_ms / 1000:5.2f} s, {segment.length_ms:6.1f} ms, about {hertz:6.0f} Hz")
    return 0 if status == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
