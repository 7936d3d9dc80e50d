"""The committed embedded sounds are exactly what scripts/gen-sounds.py writes."""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SOUNDS = os.path.join(ROOT, "resources", "sounds")
IDS = [101, 102, 103, 104, 105, 106, 107, 108, 999]


class SoundGeneratorTest(unittest.TestCase):
    def test_committed_sounds_match_the_generator(self):
        out = tempfile.mkdtemp(prefix="lumitap-sounds-")
        try:
            subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "gen-sounds.py"), out], check=True,
                           timeout=120)
            self.assertEqual(sorted(os.listdir(out)), sorted(f"{i}.wav" for i in IDS))
            for i in IDS:
                with self.subTest(sound=i):
                    self.assertTrue(filecmp.cmp(os.path.join(out, f"{i}.wav"), os.path.join(SOUNDS, f"{i}.wav"),
                                                shallow=False), "run scripts/gen-sounds.py and commit its output")
        finally:
            shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
