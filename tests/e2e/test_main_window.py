"""The real program's start, context menu, shortcut lock and exit."""

import unittest

from harness import GREEN, RED, SCREEN, KeySpy, Lumitap, wait_until


def settle(app):
    """Returns once the program has handled every event sent so far: a key pressed after them lights the
    window only once they have been handled (in order, on the one connection), and only while no menu of
    the program has the keyboard."""
    app.park_pointer(5, 5)
    app.press("x")
    app.wait_color(GREEN)
    app.release("x")
    app.wait_color(RED)


class MainWindowTest(unittest.TestCase):
    def test_first_start_with_an_empty_settings_file(self):
        with Lumitap({}) as app:
            app.wait_color(RED)
            # The window is centred on the screen.
            x, y, w, h = app.geometry()
            self.assertLessEqual(abs((x + w / 2) - SCREEN[0] / 2), 1)
            self.assertLessEqual(abs((y + h / 2) - SCREEN[1] / 2), 1)
            # A desktop shortcut on "a" does not fire while the program holds the keyboard.
            spy = KeySpy(app, "a")
            app.focus()
            for i in range(2):
                app.press("a")
                app.wait_color(GREEN)
                app.release("a")
                app.wait_color(RED)
                app.wait_tones(i + 1)
            self.assertEqual(spy.events(), [])
            app.click(3, 20, 20)
            app.wait_menu()
            app.tap("e")  # &Exit
            self.assertEqual(app.wait_exit(), 0)
            # Everything is released: the shortcut works again.
            app.tap("a")
            spy.wait_for("press a")

    def test_right_click_opens_the_menu_at_the_pointer_and_other_buttons_do_nothing(self):
        with Lumitap({}) as app:
            app.wait_color(RED)
            app.click(1, 30, 40)
            app.click(2, 30, 40)
            settle(app)
            self.assertIsNone(app.menu_window())
            app.click(3, 30, 40)
            menu = app.wait_menu()
            wx, wy, _, _ = app.geometry()
            mx, my, _, _ = app.geometry(menu)
            self.assertEqual((mx, my), (wx + 30, wy + 40))
            app.tap("Escape")
            wait_until(lambda: app.menu_window() is None, 5, "the menu to close")

    def test_exit_item_and_closing_the_window_end_the_program(self):
        with self.subTest("Exit"), Lumitap({}) as app:
            app.wait_color(RED)
            app.click(3, 10, 10)
            app.wait_menu()
            app.tap("e")
            self.assertEqual(app.wait_exit(), 0)
        with self.subTest("close"), Lumitap({}) as app:
            app.wait_color(RED)
            app.close_window()
            self.assertEqual(app.wait_exit(), 0)

    def test_lock_holds_the_keyboard_only_while_the_window_is_active(self):
        with Lumitap({}) as app:
            app.wait_color(RED)
            spy = KeySpy(app, "Super_L")
            app.focus()

            def lumitap_gets_the_key():
                app.press("Super_L")
                app.wait_color(GREEN)
                app.release("Super_L")
                app.wait_color(RED)  # the error-key time, 500 ms

            def spy_gets_the_key():
                spy.clear()

                def tapped():
                    app.tap("Super_L")
                    return "press Super_L" in spy.events()

                wait_until(tapped, 5, "the desktop shortcut to fire", interval=0.1)

            lumitap_gets_the_key()
            self.assertEqual(spy.events(), [])
            # Another window is chosen: the grab goes with the focus.
            app.focus(spy.window)
            spy_gets_the_key()
            # Back to the program: the grab is taken again.
            app.focus()
            wait_until(lambda: app.tap("Super_L") or app.pixel_at_center() == GREEN, 5, "the grab to return",
                       interval=0.1)
            app.wait_color(RED)
            spy.clear()
            lumitap_gets_the_key()
            self.assertEqual(spy.events(), [])
            # The context menu's own grab does not end the lock.
            app.click(3, 10, 10)
            app.wait_menu()
            app.tap("Escape")
            wait_until(lambda: app.menu_window() is None, 5, "the menu to close")
            app.park_pointer()
            lumitap_gets_the_key()
            self.assertEqual(spy.events(), [])
            # After the program has ended the shortcut works again.
            app.close_window()
            self.assertEqual(app.wait_exit(), 0)
            spy_gets_the_key()

    def test_a_dialog_of_ours_gets_every_key_and_the_lock_returns_after_it(self):
        with Lumitap({}) as app:
            app.wait_color(RED)
            spy = KeySpy(app, "Super_L")
            app.focus()
            app.click(3, 10, 10)
            app.wait_menu()
            app.tap("a")  # &About Lumitap...
            wait_until(lambda: len(app.visible_windows()) == 2, 5, "the About box to open")
            app.tap("Return")  # reaches the box, lock or not, and closes it
            wait_until(lambda: len(app.visible_windows()) == 1, 5, "the About box to close")
            app.park_pointer()
            app.press("Super_L")
            app.wait_color(GREEN)
            app.release("Super_L")
            app.wait_color(RED)
            self.assertEqual(spy.events(), [])

    def test_without_the_lock_desktop_shortcuts_keep_working(self):
        with Lumitap({"WinLock": "0"}) as app:
            app.wait_color(RED)
            spy = KeySpy(app, "Super_L")
            app.focus()
            app.tap("Super_L")
            spy.wait_for("press Super_L")
            settle(app)

    def test_after_maximising_a_right_click_anywhere_opens_the_menu(self):
        with Lumitap({}) as app:
            app.wait_color(RED)
            app.xdotool("windowmove", "--sync", app.wid, 0, 0)
            app.xdotool("windowsize", "--sync", app.wid, SCREEN[0], SCREEN[1])
            app.forget_geometry()
            self.assertEqual(app.geometry()[2:], SCREEN)
            app.park_pointer(5, 5)
            app.wait_color(RED)  # the whole area, corners included
            for x, y in ((SCREEN[0] - 3, SCREEN[1] - 3), (SCREEN[0] // 2, SCREEN[1] - 3)):
                # Only the label ignores a left click; the window itself would open the menu.
                app.click(1, x, y)
                settle(app)
                self.assertIsNone(app.menu_window())
                app.click(3, x, y)
                app.wait_menu()
                app.tap("Escape")
                wait_until(lambda: app.menu_window() is None, 5, "the menu to close")


if __name__ == "__main__":
    unittest.main()
