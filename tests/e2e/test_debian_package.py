#!/usr/bin/env python3
"""Builds the Debian package the Debian way from a copy of the tree, checks it
with lintian, installs it with apt-get, starts the installed program under
Xvfb and finds its window and its manual page, and removes the package again.

Installing changes the machine, so this runs only as root. A package left
installed (by an earlier run that was killed) is removed first, and what the
test installs is removed again also when it fails.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PACKAGE = "lumitap_1.3.0-1_amd64.deb"
APT = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=300"]


def run(command, timeout=120, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, timeout=timeout, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed ({result.returncode}):\n{result.stdout}{result.stderr}")
    return result.stdout


def status():
    return subprocess.run(["dpkg-query", "-W", "-f=${Status}", "lumitap"], capture_output=True, text=True,
                          timeout=60).stdout


def installed():
    return "install ok installed" in status()


def copy_tree(destination):
    """The files git tracks (with what is staged or changed), so that no build folder of the tree goes along
    and the package build cannot touch the tree itself."""
    listed = subprocess.run(["git", "-C", SOURCE, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            capture_output=True, text=True, timeout=60)
    if listed.returncode != 0:
        # Not a git checkout: everything but build output.
        shutil.copytree(SOURCE, destination, symlinks=True,
                        ignore=shutil.ignore_patterns("build*", "obj-*", "demo-*", "__pycache__", ".git"))
        return
    files = listed.stdout.split("\0")
    for name in filter(None, files):
        source = os.path.join(SOURCE, name)
        if not os.path.lexists(source):
            continue  # deleted but not yet committed
        target = os.path.join(destination, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(source, target, follow_symlinks=False)


def remove():
    """Removes the package, its configuration files too, where anything of it is installed."""
    if status().strip() not in ("", "unknown ok not-installed"):
        run(["dpkg", "--purge", "lumitap"], timeout=600)


@unittest.skipUnless(os.geteuid() == 0, "installs a package: needs root")
class DebianPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        remove()  # left by an earlier run
        cls.work = tempfile.mkdtemp(prefix="lumitap-deb.")
        try:
            tree = os.path.join(cls.work, "lumitap-1.3.0")
            copy_tree(tree)
            env = dict(os.environ, DEB_BUILD_OPTIONS="parallel=2")
            run(["dpkg-buildpackage", "-us", "-uc", "-b"], cwd=tree, env=env, timeout=1500)
        except BaseException:
            shutil.rmtree(cls.work, ignore_errors=True)  # tearDownClass does not run after this
            raise
        cls.deb = os.path.join(cls.work, PACKAGE)

    @classmethod
    def tearDownClass(cls):
        try:
            remove()
        finally:
            shutil.rmtree(cls.work, ignore_errors=True)

    def test_lintian_finds_no_errors(self):
        result = subprocess.run(["lintian", "--no-tag-display-limit", self.deb], capture_output=True, text=True,
                                timeout=600)
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], result.stdout + result.stderr)

    def test_the_package_names_what_it_loads_at_run_time(self):
        depends = run(["dpkg-deb", "-f", self.deb, "Depends"])
        for package in ("libsdl2-2.0-0", "libpulse0", "qt6-qpa-plugins", "libqt6widgets6", "libx11-6", "libxtst6",
                        "libxi6"):
            self.assertIn(package, depends)

    def test_installed_it_runs_has_its_manual_page_and_is_removed_cleanly(self):
        # Removed also when installing or a check fails (tearDownClass removes it too).
        self.addCleanup(remove)
        run([*APT, "install", "--no-install-recommends", self.deb], timeout=600)
        try:
            self.assertTrue(os.access("/usr/bin/lumitap", os.X_OK))
            for path in ("/usr/share/applications/org.lumitap.Lumitap.desktop",
                         "/usr/share/metainfo/org.lumitap.Lumitap.metainfo.xml",
                         "/usr/share/icons/hicolor/48x48/apps/org.lumitap.Lumitap.png"):
                self.assertTrue(os.path.isfile(path), path)
            self.assertEqual(run(["man", "-w", "lumitap"]).strip(), "/usr/share/man/man1/lumitap.1.gz")
            self.assertEqual(run(["/usr/bin/lumitap", "--version"]), "lumitap 1.3.0\n")
            saved = os.environ.get("LUMITAP_BIN")
            os.environ["LUMITAP_BIN"] = "/usr/bin/lumitap"
            try:
                with harness.Lumitap({}) as app:
                    app.wait_color(harness.RED)
                    app.answer_key("a")
            finally:
                if saved is None:
                    del os.environ["LUMITAP_BIN"]
                else:
                    os.environ["LUMITAP_BIN"] = saved
        finally:
            run([*APT, "purge", "lumitap"], timeout=600)
        self.assertFalse(installed())
        for path in ("/usr/bin/lumitap", "/usr/share/man/man1/lumitap.1.gz"):
            self.assertFalse(os.path.lexists(path), path)


if __name__ == "__main__":
    unittest.main(verbosity=2)
