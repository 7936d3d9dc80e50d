"""When the window loses the keyboard while a key is shown, the display ends: another window taking the focus,
the desktop's Alt+Tab or the program's own menu never leave a key looking stuck. With --log a line says which
key was held then. On X11 (another client's window takes the focus) and natively on sway."""

import json
import unittest

from harness import GREEN, RED, KeySpy, LoggingLumitap, Lumitap, wait_until
from sway import Sway, WaylandLumitap


def lost_records(output):
    return [json.loads(line) for line in output.splitlines() if line.startswith("{") and '"event":"lost"' in line]


class X11KeyboardLostTest(unittest.TestCase):
    def test_another_window_taking_the_focus_ends_the_display_without_an_echo(self):
        with LoggingLumitap(["--log=json"], {"PCSpeaker": "False"}) as app:
            spy = KeySpy(app)
            app.press("Alt_L")
            app.wait_color(GREEN)
            app.focus(spy.window)
            app.wait_color(RED)
            records = wait_until(lambda: lost_records(app.out.text()), 5, "the log to say the keyboard was lost")
            self.assertEqual([(r["key"], r["vk"]) for r in records], [("Alt_L", 18)], records)
            # Alt's release goes to the other window, and no echo of it follows there.
            app.release("Alt_L")
            spy.wait_for("release Alt_L")
            app.focus()
            app.answer_key("b")
            self.assertEqual(spy.events(), ["release Alt_L"])
            # Back with the keyboard, Alt is a key like any other again.
            app.press("Alt_L")
            app.wait_color(GREEN)
            app.release("Alt_L")
            app.wait_color(RED)

    def test_the_programs_own_menu_ends_the_display(self):
        with Lumitap({"PCSpeaker": "False"}) as app:
            app.press("a")
            app.wait_color(GREEN)
            _, _, w, h = app.geometry()
            app.click(3, w // 2, h // 2)
            app.wait_menu()
            # The menu opens at the pointer, in the middle: a corner shows the window's colour.
            wait_until(lambda: app.pixel(1, 1) == RED, 5, "the display to end")
            app.release("a")
            app.xdotool("key", "Escape")
            wait_until(lambda: app.menu_window() is None, 5, "the menu to close")
            app.park_pointer()
            app.answer_key("b")


class WaylandKeyboardLostTest(unittest.TestCase):
    def test_another_window_taking_the_focus_ends_the_display(self):
        with Sway() as sway, WaylandLumitap(sway, {"PCSpeaker": "False"}, args=["--log=json"]) as app:
            app.wait_color(RED)
            app.press("a")
            app.wait_color(GREEN)
            with WaylandLumitap(sway, {"PCSpeaker": "False"}) as other:
                # The new window takes the keyboard, and the two share the output.
                app.rect = wait_until(lambda: (lambda w: w["rect"] if w["rect"] != app.rect else None)(app.window()),
                                      10, "the window to make room")
                app.wait_color(RED)
                records = wait_until(lambda: lost_records(app.output()), 5, "the log to say the keyboard was lost")
                self.assertEqual([r["vk"] for r in records], [65], records)
                # Its release goes to the other window.
                app.release("a")
                app.focus()
                app.press("b")
                app.wait_color(GREEN)
                app.release("b")
                app.wait_color(RED)
            presses = [json.loads(line) for line in app.output().splitlines() if '"event":"press"' in line]
            self.assertEqual([p["key"] for p in presses if not p["repeat"]], ["a", "b"], presses)


if __name__ == "__main__":
    unittest.main()
