"""A display of 256 colours (some VNC servers): Lumitap cannot show its
colours there, says so and ends, instead of a black window and a crash."""

import unittest

from harness import HarnessError, Lumitap


class EightBitLumitap(Lumitap):
    DEPTH = 8


class EightBitDisplayTest(unittest.TestCase):
    def test_an_8_bit_display_is_named_and_the_program_ends_cleanly(self):
        with EightBitLumitap({}, start=False) as app:
            app._launch(app.command())
            try:
                status = app.wait_exit(20)
            except HarnessError:
                self.fail(f"lumitap still runs on an 8-bit display:\n{app.output()}")
            self.assertEqual(status, 1, app.output())
            self.assertIn(f"Lumitap needs a graphical desktop to show its window, but the display {app.display} has a"
                          " colour depth of 8 bits, too few to show its colours (it needs 15 or more).", app.output())


if __name__ == "__main__":
    unittest.main()
