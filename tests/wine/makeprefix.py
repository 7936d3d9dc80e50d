"""Makes the Wine prefix of a test run (CTest's wine.prefix, which the Wine modules need): into
$LUMITAP_WINE_PREFIX, replacing the one a run before left, for each module to copy. It is made on a
display and with a sound server of its own, as the modules' sessions run, and only put in place once
it is whole, with its wineserver ended."""

import os
import shutil
import sys
import time
import unittest

from wineharness import (Lumitap, PulseServer, end_server, make_prefix, require_wine, skip_or_fail,
                         wine_env)


class MakePrefix(unittest.TestCase):
    def test_makes_the_prefix_of_the_test_run(self):
        # Where Wine or the program is missing the modules skip (or fail, in CI) with their reason.
        require_wine(program_too=False)
        target = os.environ.get("LUMITAP_WINE_PREFIX")
        if not target:
            skip_or_fail("LUMITAP_WINE_PREFIX names no folder for the prefix (CTest gives it)")
        started = time.monotonic()
        shutil.rmtree(target, ignore_errors=True)
        building = target + ".making"
        shutil.rmtree(building, ignore_errors=True)
        screen = Lumitap(start=False).__enter__()
        self.addCleanup(screen.close)
        os.mkdir(os.path.join(screen.dir, "pulse"))
        pulse = PulseServer(os.path.join(screen.dir, "pulse"))
        self.addCleanup(pulse.close)
        pulse.start()
        env = wine_env(screen.env | pulse.client_env(), building)
        # Ends what Wine started even where making the prefix fails midway.
        self.addCleanup(end_server, env, True)
        make_prefix(building, env)
        os.rename(building, target)
        print(f"Made the Wine prefix in {time.monotonic() - started:.1f} s", file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
