"""Runs one Python test module for CTest and turns its outcome into an exit status.

    python3 tests/runmodule.py MODULE.py TIME_LIMIT

0 when every test passed; 1 when any failed, also where others were skipped;
77 (CTest's skip code for these tests) when some were skipped and none failed.
In CI (harness.in_ci()) a skip is a failure. Some seconds before the module's
time limit the test under way fails and the rest are not run, so that every
test's cleanup still ends what it started before CTest would kill the module;
SIGTERM does the same at once.
"""

import importlib.util
import os
import signal
import sys
import unittest

SKIPPED = 77
MARGIN = 30  # seconds left for cleanups at the time limit


class TimeLimit(AssertionError):
    """Fails the test under way; not a HarnessError, so that no wait mistakes it for its own deadline."""


def main():
    script, limit = os.path.abspath(sys.argv[1]), float(sys.argv[2])
    sys.path.insert(0, os.path.dirname(script))
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "e2e"))
    from harness import in_ci

    spec = importlib.util.spec_from_file_location(os.path.splitext(os.path.basename(script))[0], script)
    module = importlib.util.module_from_spec(spec)
    # Registered, so that unittest finds the module's own setUpModule and tearDownModule.
    sys.modules[spec.name] = module
    spec.loader.exec_module(module)
    suite = unittest.TestLoader().loadTestsFromModule(module)
    runner = unittest.TextTestRunner(verbosity=2)
    result = runner._makeResult()

    def time_up(signum, _frame):
        result.stop()
        what = "its time limit is near" if signum == signal.SIGALRM else "it was asked to end"
        raise TimeLimit(f"the module stops: {what}; the test under way fails and its cleanup runs")

    signal.signal(signal.SIGALRM, time_up)
    signal.signal(signal.SIGTERM, time_up)
    signal.alarm(max(1, int(limit - MARGIN)))
    suite(result)
    signal.alarm(0)
    result.printErrors()
    run, failed, skipped = result.testsRun, len(result.failures) + len(result.errors), len(result.skipped)
    print(f"Ran {run} tests: {failed} failed, {skipped} skipped", flush=True)
    if failed or not result.wasSuccessful():
        return 1
    if skipped:
        if in_ci():
            print("In CI nothing is skipped: the skips above fail this module.", flush=True)
            return 1
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main())
