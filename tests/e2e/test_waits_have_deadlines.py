"""The tests' own rule, checked on their source: no read of a child's output and no wait for a child
without a deadline. A blocked read turns the fault it guards against into a hang until CTest kills the
module, and then nothing it started is ended."""

import ast
import glob
import os
import unittest

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
STREAMS = {"stdout", "stderr"}


def offences(path):
    tree = ast.parse(open(path).read(), path)
    for node in ast.walk(tree):
        if not isinstance(node, ast.Call) or not isinstance(node.func, ast.Attribute):
            continue
        name, owner = node.func.attr, node.func.value
        keywords = {k.arg for k in node.keywords}
        where = f"{os.path.relpath(path, TESTS)}:{node.lineno}"
        # proc.stdout.readline(), proc.stderr.read(): blocks until the child writes or ends.
        if name in ("read", "readline", "readlines") and isinstance(owner, ast.Attribute) and owner.attr in STREAMS:
            yield f"{where}: {owner.attr}.{name}() has no deadline (use harness.Lines)"
        # communicate() and wait() without a timeout.
        if name in ("communicate", "wait") and not node.args and "timeout" not in keywords \
                and isinstance(owner, (ast.Name, ast.Attribute)) and not _is_event(owner):
            yield f"{where}: {name}() has no timeout"
        # subprocess.run / check_output without a timeout.
        if name in ("run", "check_output", "check_call", "call") and isinstance(owner, ast.Name) \
                and owner.id == "subprocess" and "timeout" not in keywords:
            yield f"{where}: subprocess.{name}() has no timeout"


def _is_event(owner):
    text = ast.unparse(owner)
    return "event" in text.lower() or "lock" in text.lower() or "cond" in text.lower()


class EveryWaitHasADeadline(unittest.TestCase):
    def test_no_read_or_wait_of_a_child_without_a_deadline(self):
        sources = [p for p in glob.glob(os.path.join(TESTS, "**", "*.py"), recursive=True)]
        self.assertGreater(len(sources), 20)
        found = [o for p in sources for o in offences(p)]
        self.assertEqual(found, [], "\n".join(found))


if __name__ == "__main__":
    unittest.main()
