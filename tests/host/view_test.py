#!/usr/bin/env python3
"""biohost view driven like a user: real X key presses and pointer drags
(xdotool) on an Xvfb display, the window read back with xwd.

usage: view_test.py BUILD_DIR PREFIX   (DISPLAY must name the display to use)"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import xwd_image  # noqa: E402
from x_session import (all_windows, client_area, geometry, keys, new_window,  # noqa: E402
                       snapshot, stop_prefix_server, wait_for, xdotool)

BUILD, PREFIX = sys.argv[1], sys.argv[2]
DEFAULTS = [1970, 7, 6, 2000, 6, 12, 1970, 7, 6, 1996, 11, 16, 245, 245, 255]
SETTINGS_TITLE = "생체 리듬"  # the settings dialog's caption


def biohost_env():
    env = dict(os.environ, BIOHOST_BUILD=BUILD, BIOHOST_PREFIX=PREFIX)
    env.pop("BIO_WINE_LOCALE", None)
    return env


def setUpModule():
    stop_prefix_server(PREFIX)


def tearDownModule():
    stop_prefix_server(PREFIX)


def settings_ints(directory):
    with open(os.path.join(directory, "vy_bio.dat"), "rb") as file:
        data = file.read()
    return list(struct.unpack("<15i", data)) if len(data) == 60 else data


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Viewer:
    """One running "biohost view", its output lines collected as they come."""

    def __init__(self, *arguments):
        self.lines, self.errors = [], []
        self.process = subprocess.Popen([os.path.join(ROOT, "host", "biohost"), "view",
                                         *arguments], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=biohost_env())
        for stream, sink in ((self.process.stdout, self.lines),
                             (self.process.stderr, self.errors)):
            threading.Thread(target=self._collect, args=(stream, sink), daemon=True).start()

    @staticmethod
    def _collect(stream, sink):
        for line in stream:
            sink.append(line.decode("utf-8").rstrip("\n"))

    def wait_line(self, text, count=1, timeout=90):
        return wait_for("%r %d time(s) in %r (stderr %r)" % (text, count, self.lines, self.errors),
                        lambda: sum(line == text for line in self.lines) >= count, timeout)

    def window(self):
        return wait_for("the view window",
                        lambda: next(iter(xdotool("search", "--onlyvisible", "--name",
                                                     ": month [0-9]").split()),
                                     None))

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()


def chart_rows(picture):
    """The chart area below the two bands (a tenth of the height each)."""
    band = picture.height // 10
    return picture.rows[2 * band:]


def first_difference(expected, actual):
    """Where two pictures' rows first differ, for a failure message."""
    if len(expected) != len(actual):
        return "%d rows, expected %d" % (len(actual), len(expected))
    for y, (want, got) in enumerate(zip(expected, actual)):
        if want != got:
            x = next(i for i, (a, b) in enumerate(zip(want, got)) if a != b)
            return "first difference at (%d, %d): expected %s, got %s" % (x, y, want[x], got[x])
    return "no difference"


def wait_until_shown(window, outer_size, expected, timeout=30):
    """Polls the window until its chart area is the expected render's: the
    window repaints on its own time after the render line is out."""
    size = (expected.width, expected.height)
    end = time.time() + timeout
    while True:
        shown = client_area(snapshot(window), outer_size, size)
        if chart_rows(shown) == chart_rows(expected):
            return shown
        if time.time() > end:
            raise AssertionError("the window does not show the module's render: " +
                                 first_difference(chart_rows(expected), chart_rows(shown)))
        time.sleep(0.2)


def render_file(settings_dir, size, out):
    subprocess.run([os.path.join(ROOT, "host", "biohost"), "render", "--settings-dir",
                    settings_dir, "--size", "%dx%d" % size, "--out", out], check=True,
                   capture_output=True, env=biohost_env(), timeout=120)
    return xwd_image.read_png(out)


def open_options(window):
    xdotool("windowfocus", "--sync", window)
    known = all_windows()
    # The menu bar, then the plug-in's menu (right of File), its second item.
    xdotool("key", "F10", "Right", "Down", "Down", "Return")
    return new_window(known, SETTINGS_TITLE)


def confirm_year(dialog, year):
    xdotool("windowfocus", "--sync", dialog)
    # The year field has the focus with its text selected: typing replaces it.
    xdotool("type", str(year))
    xdotool("key", "Return")


class ViewTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="biohost-view-")
        self.settings = os.path.join(self.work, "settings")
        os.mkdir(self.settings)
        self.viewer = None

    def tearDown(self):
        if self.viewer:
            self.viewer.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def test_options_resize_save_and_exit(self):
        viewer = self.viewer = Viewer("--settings-dir", self.settings)
        viewer.wait_line("rendered 600x400")
        window = viewer.window()
        self.assertIn("birth date 1970-07-06", xdotool("getwindowname", window))
        outer = geometry(window)[2:]
        defaults = os.path.join(self.work, "defaults")
        os.mkdir(defaults)
        before = wait_until_shown(window, outer, render_file(
            defaults, (600, 400), os.path.join(self.work, "defaults.png")))

        dialog = open_options(window)
        confirm_year(dialog, 1985)
        viewer.wait_line("rendered 600x400", count=2)
        wait_for("the new birth date in the title bar",
                 lambda: "birth date 1985-07-06" in xdotool("getwindowname", window))
        self.assertEqual([1985] + DEFAULTS[1:], settings_ints(self.settings))
        after = wait_until_shown(window, outer, render_file(
            self.settings, (600, 400), os.path.join(self.work, "1985.png")))
        self.assertTrue(chart_rows(before) != chart_rows(after), "the window did not change")

        # A drag of the bottom-right corner: 100 wider, 100 lower.
        x, y, width, height = geometry(window)
        corner = (x + width - 2, y + height - 2)
        xdotool("mousemove", *corner, "mousedown", "1", "mousemove", corner[0] + 50,
                corner[1] - 50, "mousemove", corner[0] + 100, corner[1] - 100, "mouseup", "1")
        viewer.wait_line("rendered 700x300")
        self.assertEqual((outer[0] + 100, outer[1] - 100), geometry(window)[2:])
        keys(window, "F5")  # Render again
        viewer.wait_line("rendered 700x300", count=2)

        xdotool("windowfocus", "--sync", window)
        known = all_windows()
        xdotool("key", "F10", "Down", "Return")  # File, its first item
        save_dialog = new_window(known)
        xdotool("windowfocus", "--sync", save_dialog)
        # Without an extension: the PNG type chosen in the dialog adds it.
        xdotool("type", windows_path(os.path.join(self.work, "saved")))
        xdotool("key", "Return")
        saved_path = os.path.join(self.work, "saved.png")
        viewer.wait_line("saved %s (700x300)" % windows_path(saved_path))
        saved = xwd_image.read_png(saved_path)
        self.assertEqual((700, 300), (saved.width, saved.height))
        shown = client_area(snapshot(window), geometry(window)[2:], (700, 300))
        self.assertTrue(shown.rows == saved.rows, "the saved image is not the one shown: " +
                        first_difference(saved.rows, shown.rows))

        xdotool("windowfocus", "--sync", window)
        xdotool("key", "alt+f", "x")  # File, Exit
        self.assertEqual(0, viewer.process.wait(timeout=30), viewer.errors)
        self.assertEqual([], [line for line in viewer.errors if line.startswith("biohost")])

    def test_no_image_before_the_completion_message(self):
        plugin = windows_path(os.path.join(BUILD, "bin", "silent_plugin.dll"))
        known = all_windows()
        viewer = self.viewer = Viewer("--settings-dir", self.settings, "--dll", plugin)
        box = new_window(known, "biohost")
        message = ("biohost: FilterProc returned 1 without its completion message: the image "
                   "was not drawn")
        wait_for("the error line", lambda: message in viewer.errors)
        window = wait_for("the view window", lambda: next(
            iter(xdotool("search", "--name", "^silent$").split()), None))
        shown = client_area(snapshot(window), geometry(window)[2:], (600, 400))
        self.assertEqual({(128, 128, 128)}, set(p for row in shown.rows for p in row),
                         "the plug-in's white image is shown without its message")
        keys(box, "Return")
        keys(window, "F5")  # again: the error is not repeated in a box or a line
        xdotool("windowfocus", "--sync", window)
        xdotool("key", "alt+f", "x")
        self.assertEqual(0, viewer.process.wait(timeout=30))
        self.assertEqual(1, viewer.errors.count(message), viewer.errors)
        self.assertEqual([], [line for line in viewer.lines if line.startswith("rendered")])

    def test_per_user_settings_survive_a_restart(self):
        """The settings home of every command: options, set, render and info
        share it with the view."""
        config = os.path.join(self.work, "config")
        folder = os.path.join(config, "biohost")
        os.environ["XDG_CONFIG_HOME"] = config
        try:
            viewer = self.viewer = Viewer()
            viewer.wait_line("rendered 600x400")
            self.assertEqual("settings: " + folder, viewer.lines[0].rstrip("/"), viewer.lines)
            self.assertEqual(1, sum(line.startswith("settings:") for line in viewer.lines))
            window = viewer.window()
            confirm_year(open_options(window), 1991)
            viewer.wait_line("rendered 600x400", count=2)
            self.assertEqual([1991] + DEFAULTS[1:], settings_ints(folder))
            viewer.close()

            viewer = self.viewer = Viewer()
            viewer.wait_line("rendered 600x400")
            window = viewer.window()
            self.assertIn("birth date 1991-07-06", xdotool("getwindowname", window))
        finally:
            del os.environ["XDG_CONFIG_HOME"]


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
