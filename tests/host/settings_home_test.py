#!/usr/bin/env python3
"""One settings home through the Linux wrapper: "biohost options" driven with
real X key presses (xdotool), "set", "render" and "info", with HOME and
XDG_CONFIG_HOME at temporary folders.

usage: settings_home_test.py BUILD_DIR PREFIX   (DISPLAY must name the display to use)"""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support"))
from biohost_run import (DEFAULTS, FIRST_USE, THIS_MONTH, environment,  # noqa: E402
                         run_biohost, settings_ints)
from x_session import (all_windows, end_session, new_window, start_session,  # noqa: E402
                       stop_prefix_server, xdotool)

BUILD, PREFIX = sys.argv[1], sys.argv[2]
SETTINGS_TITLE = "생체 리듬"  # the settings dialog's caption


SESSION = []


def setUpModule():
    # The session boots on this test's display before any timer starts.
    stop_prefix_server(PREFIX)
    SESSION.append(start_session(PREFIX))


def tearDownModule():
    for holder in SESSION:
        end_session(holder)
    stop_prefix_server(PREFIX)


def file_bytes(path):
    with open(path, "rb") as file:
        return file.read()


class SettingsHome(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="biohost-home-")
        self.home = os.path.join(self.work, "home")
        os.mkdir(self.home)
        self.env = environment(BUILD, PREFIX, HOME=self.home, XDG_CONFIG_HOME=None)
        self.folder = os.path.join(self.home, ".config", "biohost")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def use_xdg(self):
        config = os.path.join(self.work, "xdg")
        self.env["XDG_CONFIG_HOME"] = config
        self.folder = os.path.join(config, "biohost")

    def file(self):
        return os.path.join(self.folder, "vy_bio.dat")

    def run_biohost(self, *arguments, while_running=None):
        return run_biohost(self.env, *arguments, while_running=while_running, text=True)

    def run_options(self, *keys):
        """biohost options, its dialog given the keys; its result."""
        known = all_windows()

        def press():
            dialog = new_window(known, SETTINGS_TITLE)
            xdotool("windowfocus", "--sync", dialog)
            for key in keys:
                xdotool(*key)

        run = self.run_biohost("options", while_running=press)
        return run.returncode, run.stdout, run.stderr

    def test_options_set_render_and_info_share_the_home(self):
        run = self.run_biohost("set", "--birth", "1985-02-28")
        self.assertEqual(0, run.returncode, run.stderr)
        self.assertEqual("saved %s: birth 1985-02-28, month %s, background 245,245,255, "
                         "compatibility 1970-07-06 and 1996-11-16\n" % (self.file(), THIS_MONTH),
                         run.stdout)
        self.assertEqual("biohost: first use: %s holds the module's defaults with this month, %s "
                         "(biohost set changes them)\n" % (self.file(), THIS_MONTH), run.stderr)

        # The year field has the focus with its text selected: typing replaces it.
        status, out, err = self.run_options(("type", "1991"), ("key", "Return"))
        self.assertEqual(0, status, err)
        self.assertTrue(out.startswith("saved %s: birth 1991-02-28," % self.file()), out)
        saved = [1991, 2, 28] + FIRST_USE[3:]
        self.assertEqual(saved, settings_ints(self.file()))

        run = self.run_biohost("info")
        self.assertTrue(run.stdout.startswith("birth date 1991-02-28, month shown " + THIS_MONTH),
                        run.stdout[:80])
        home_png = os.path.join(self.work, "home.png")
        dir_png = os.path.join(self.work, "dir.png")
        run = self.run_biohost("render", "--out", home_png)
        self.assertEqual("wrote %s (600x400)\n" % home_png, run.stdout, run.stderr)
        self.run_biohost("render", "--settings-dir", self.folder, "--out", dir_png)
        self.assertTrue(file_bytes(home_png) == file_bytes(dir_png),
                        "the home's render differs from the folder's")

        before = file_bytes(self.file())
        run = self.run_biohost("render", "--birth", "2001-01-01", "--background", "0,0,0",
                               "--out", home_png)
        self.assertEqual(0, run.returncode, run.stderr)
        self.assertTrue(before == file_bytes(self.file()), "render changed the file")
        self.assertEqual(["vy_bio.dat"], os.listdir(self.folder))

    def test_a_cancelled_dialog_leaves_the_file(self):
        self.use_xdg()
        self.assertEqual(0, self.run_biohost("set", "--month", "2026-01").returncode)
        before = file_bytes(self.file())
        status, out, err = self.run_options(("type", "1999"), ("key", "Escape"))
        self.assertEqual(0, status, err)
        self.assertEqual("not changed: the dialog was cancelled; %s is as it was\n" % self.file(),
                         out)
        self.assertTrue(before == file_bytes(self.file()), "the file changed")

    def test_a_save_that_cannot_land_is_said_with_its_reason(self):
        self.use_xdg()
        os.makedirs(self.file())  # a folder where the file would be
        status, out, err = self.run_options(("type", "1999"), ("key", "Return"))
        self.assertEqual(1, status, out)
        self.assertEqual("", out)
        self.assertEqual("biohost: the settings could not be saved in %s: a folder stands where "
                         "the settings file would be\n" % self.file(), err)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
