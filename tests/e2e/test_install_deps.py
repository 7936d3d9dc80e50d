#!/usr/bin/env python3
"""scripts/install-deps.sh installs only what the job needs: building and
running never bring a sound server or test tools onto a person's desktop; the
tests get everything they use. Runs the script against a recording apt-get on
a machine where nothing seems installed."""

import os
import stat
import subprocess
import tempfile
import unittest

SCRIPT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "install-deps.sh"))

TEST_ONLY = {"pulseaudio", "pulseaudio-utils", "pipewire", "wireplumber", "pipewire-pulse", "sox", "libgtest-dev",
             "libgmock-dev", "clang", "sway", "wtype", "grim", "gnome-shell", "kwin-wayland", "plasma-wayland-protocols",
             "lintian", "debhelper", "devscripts", "fakeroot", "man-db"}
DEMO = {"xvfb", "xdotool", "imagemagick", "python3"}
WINDOWS = {"g++-mingw-w64-x86-64-posix", "qt6-base-dev-tools", "dpkg-dev", "nsis", "wine", "wine64"}
BUILD = {"cmake", "qt6-base-dev", "qt6-qpa-plugins", "libsdl2-dev", "libpulse-dev", "libx11-dev", "libxtst-dev",
         "libwayland-dev", "wayland-protocols", "qt6-base-private-dev", "qt6-wayland-dev", "qt6-wayland"}


class InstallDepsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="lumitap-deps.")
        self.log = os.path.join(self.dir.name, "apt.log")
        fakes = {
            # Nothing is installed.
            "dpkg-query": "exit 1",
            "apt-get": f'echo "$@" >> "{self.log}"',
            "sudo": 'exec "$@"',
        }
        for name, body in fakes.items():
            path = os.path.join(self.dir.name, name)
            with open(path, "w") as f:
                f.write(f"#!/bin/sh\n{body}\n")
            os.chmod(path, stat.S_IRWXU)

    def tearDown(self):
        self.dir.cleanup()

    def installed_by(self, *jobs):
        env = dict(os.environ, PATH=f"{self.dir.name}:{os.environ['PATH']}")
        result = subprocess.run(["bash", SCRIPT, *jobs], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.log) as f:
            calls = f.read().splitlines()
        install = [c for c in calls if " install " in f" {c} "]
        self.assertEqual(len(install), 1, calls)
        words = install[0].split()
        packages = words[words.index("--no-install-recommends") + 1:]
        self.assertEqual(len(packages), len(set(packages)), "a package named twice")
        return set(packages)

    def test_each_job_gets_what_it_needs_and_no_more(self):
        for jobs, wanted, unwanted in [
            ((), BUILD, TEST_ONLY | DEMO | WINDOWS),
            (("build",), BUILD, TEST_ONLY | DEMO | WINDOWS),
            (("build", "demo"), BUILD | DEMO, TEST_ONLY | WINDOWS),
            (("windows",), BUILD | WINDOWS, TEST_ONLY | DEMO),
            (("build", "test"), BUILD | DEMO | WINDOWS | TEST_ONLY, set()),
        ]:
            with self.subTest(jobs=jobs):
                if os.path.exists(self.log):
                    os.remove(self.log)
                packages = self.installed_by(*jobs)
                self.assertLessEqual(wanted, packages, wanted - packages)
                self.assertFalse(packages & unwanted, packages & unwanted)

    def test_an_unknown_job_is_refused(self):
        result = subprocess.run(["bash", SCRIPT, "everything"], capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 2)
        self.assertIn("unknown job 'everything'", result.stderr)


if __name__ == "__main__":
    unittest.main()
