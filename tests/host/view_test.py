#!/usr/bin/env python3
"""biohost view driven like a user: real X key presses and pointer drags
(xdotool) on an Xvfb display, the window read back with xwd.

usage: view_test.py BUILD_DIR PREFIX   (DISPLAY must name the display to use)"""
import datetime
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
import xwd_image  # noqa: E402
from biohost_run import (BIOHOST, DEFAULTS, FIRST_USE, environment, run_biohost,  # noqa: E402
                         settings_ints as settings_file_ints)
from x_session import (all_windows, end_session, geometry, keys, new_window,  # noqa: E402
                       snapshot, start_session, stop_prefix_server, wait_for, window_titled,
                       xdotool)

BUILD, PREFIX = sys.argv[1], sys.argv[2]
SETTINGS_TITLE = "생체 리듬"  # the settings dialog's caption
PLUGIN_TITLE = "생채 리듬 그래프"  # the module's string resource, spelling and all
HELP_TITLE = "biohost view: keys"
CYCLES = ("physical", "emotional", "intellectual")
CURVE_COLOURS = ((0, 0, 255), (0, 255, 0), (255, 0, 0))  # as chart_colours.h, (r, g, b)
WEEKDAYS = ("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun")
MONTHS = ("January", "February", "March", "April", "May", "June", "July", "August",
          "September", "October", "November", "December")
DAY_VALUES = re.compile(r"physical (-?\d+\.\d)%   emotional (-?\d+\.\d)%   "
                        r"intellectual (-?\d+\.\d)%(?:   crossing zero: (.*))?$")


def biohost_env(locale=None, language=None):
    """The wrapper's environment; language, when given, is the user's LANG
    (and BIOHOST_LANG is left for the wrapper to set)."""
    env = environment(BUILD, PREFIX, locale)
    if language:
        for name in ("BIOHOST_LANG", "LC_ALL", "LC_MESSAGES"):
            env.pop(name, None)
        env["LANG"] = language
    return env


SESSION = []


def setUpModule():
    # The session boots on this test's display before any timer starts.
    stop_prefix_server(PREFIX)
    SESSION.append(start_session(PREFIX, biohost_env()))


def tearDownModule():
    for holder in SESSION:
        end_session(holder)
    stop_prefix_server(PREFIX)


def settings_ints(directory):
    return settings_file_ints(os.path.join(directory, "vy_bio.dat"))


def write_settings(directory, values):
    with open(os.path.join(directory, "vy_bio.dat"), "wb") as file:
        file.write(struct.pack("<15i", *values))


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Viewer:
    """One running "biohost view", its output lines collected as they come."""

    def __init__(self, *arguments, locale=None, language=None):
        self.lines, self.errors = [], []
        self.process = subprocess.Popen([BIOHOST, "view", *arguments], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=biohost_env(locale, language))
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

    def window(self, title=": month [0-9]"):
        return wait_for("the view window",
                        lambda: next(iter(xdotool("search", "--onlyvisible", "--name",
                                                     title).split()),
                                     None))

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise AssertionError("biohost view did not end within 30 s of being killed")
        finally:
            self.process.stdout.close()
            self.process.stderr.close()


class ViewState:
    """The view window as the view_status tool reads it from inside Wine: its
    client area on the screen and the lines of its status bar."""

    def __init__(self, output):
        lines = output.splitlines()
        self.left, self.top, self.width, self.height, self.active = map(
            int, lines[0].split()[1:])
        self.status = lines[1:]


def read_view(timeout=30):
    def probe():
        done = subprocess.run([os.path.join(ROOT, "scripts", "wine-run"), PREFIX,
                               os.path.join(BUILD, "bin", "view_status.exe")],
                              capture_output=True, text=True, timeout=60)
        return ViewState(done.stdout) if done.returncode == 0 else None
    return wait_for("the view window's status bar (view_status)", probe, timeout)


def focus_view(window, timeout=20):
    """Gives the view window the keyboard and waits until Wine has it active.
    X focus given while a closing dialog still disables the window is lost to
    Wine, and giving it again changes nothing for X: a click on the status
    bar activates the window as it would for a user."""
    xdotool("windowfocus", "--sync", window)
    end = time.time() + timeout
    view = read_view()
    while not view.active:
        if time.time() > end:
            raise AssertionError("the view window does not become active")
        xdotool("mousemove", view.left + 10, view.top + view.height - 3, "click", "1")
        time.sleep(0.2)
        view = read_view()


def image_area(window, size):
    """The window's picture of the image: the top of its client area, above
    the status bar."""
    view = read_view()
    x, y = geometry(window)[:2]
    return snapshot(window).crop(view.left - x, view.top - y, *size)


def status_at(x, y, first_line, timeout=20):
    """The status bar's lines once the pointer is at (x, y) of the client
    area and the first line says what is expected there."""
    view = read_view()
    xdotool("mousemove", view.left + x, view.top + y)
    end = time.time() + timeout
    while True:
        if view.status[:1] == [first_line]:
            return view.status
        if time.time() > end:
            raise AssertionError("the status bar at (%d, %d) says %r, expected a first line %r"
                                 % (x, y, view.status, first_line))
        time.sleep(0.1)
        view = read_view()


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


# The view marks today's column over the image when it shows this month.
TODAY_COLOUR = (255, 128, 0)


def with_today_mark(rows, width, day):
    """The chart rows with the column of the middle of the day in the mark's
    colour: t = day - 1/2 days of the chart's 31 across width - 1 columns."""
    x = int((day - 0.5) / 31 * (width - 1) + 0.5)
    return [row[:x] + [TODAY_COLOUR] + row[x + 1:] for row in rows]


def wait_until_shown(window, expected, timeout=30, today=None):
    """Polls the window until its chart area is the expected render's (with
    today's mark on the day given): the window repaints on its own time
    after the render line is out."""
    size = (expected.width, expected.height)
    wanted = chart_rows(expected)
    if today is not None:
        wanted = with_today_mark([list(row) for row in wanted], expected.width, today)
    end = time.time() + timeout
    while True:
        shown = image_area(window, size)
        if [list(row) for row in chart_rows(shown)] == [list(row) for row in wanted]:
            return shown
        if time.time() > end:
            raise AssertionError("the window does not show the module's render: " +
                                 first_difference([list(row) for row in wanted],
                                                  [list(row) for row in chart_rows(shown)]))
        time.sleep(0.2)


def render_file(settings_dir, size, out):
    run_biohost(biohost_env(), "render", "--settings-dir", settings_dir, "--size", "%dx%d" % size,
                "--out", out).check_returncode()
    return xwd_image.read_png(out)


def info_report(settings_dir):
    done = run_biohost(biohost_env(), "info", "--settings-dir", settings_dir, "--json", text=True)
    done.check_returncode()
    return json.loads(done.stdout)


def month_summary(report):
    """The status bar's two lines for the month of an info report."""
    year, month = map(int, report["month"].split("-"))
    name = MONTHS[month - 1]
    lists = ["%s %s" % (cycle, "%s %s" % (name[:3], ", ".join(map(str, days))) if days
                        else "none") for cycle, days in
             ((cycle, report["critical"][cycle]) for cycle in CYCLES)]
    return ["%s %04d: %d days, day count %d from the birth date %s" % (
        name, year, report["monthDays"], report["dayCount"], report["birth"]),
        "critical days: " + "; ".join(lists)]


def parse_day_status(status):
    """The three values and the cycles crossing zero of a day's status."""
    match = DAY_VALUES.match(status[1]) if len(status) == 2 else None
    if match is None:
        raise AssertionError("not a day's status: %r" % status)
    crossing = match.group(4).split(", ") if match.group(4) else []
    return [float(match.group(i)) for i in (1, 2, 3)], crossing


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
        before = wait_until_shown(window, render_file(
            defaults, (600, 400), os.path.join(self.work, "defaults.png")))

        dialog = open_options(window)
        confirm_year(dialog, 1985)
        viewer.wait_line("rendered 600x400", count=2)
        wait_for("the new birth date in the title bar",
                 lambda: "birth date 1985-07-06" in xdotool("getwindowname", window))
        self.assertEqual([1985] + DEFAULTS[1:], settings_ints(self.settings))
        after = wait_until_shown(window, render_file(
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
        pictures = os.path.join(self.work, "pictures")
        os.mkdir(pictures)
        xdotool("type", windows_path(os.path.join(pictures, "saved")))
        xdotool("key", "Return")
        saved_path = os.path.join(pictures, "saved.png")
        # The saved file's path as this system names it, the Unix path.
        viewer.wait_line("saved %s (700x300)" % os.path.abspath(saved_path))
        saved = xwd_image.read_png(saved_path)
        self.assertEqual((700, 300), (saved.width, saved.height))
        shown = image_area(window, (700, 300))
        self.assertTrue(shown.rows == saved.rows, "the saved image is not the one shown: " +
                        first_difference(saved.rows, shown.rows))
        # Ctrl+S opens the dialog in the folder of the last image saved: a bare
        # name lands there.
        known = all_windows()
        keys(window, "ctrl+s")
        save_dialog = new_window(known)
        xdotool("windowfocus", "--sync", save_dialog)
        xdotool("type", "again.bmp")
        xdotool("key", "Return")
        viewer.wait_line("saved %s (700x300)" % os.path.abspath(os.path.join(pictures, "again.bmp")))
        # Keys sent while the dialog is still going would reach no window.
        wait_for("the save dialog to close", lambda: save_dialog not in all_windows(), timeout=20)

        focus_view(window)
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
        shown = image_area(window, (600, 400))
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
            # The first use wrote this month into the new home.
            self.assertEqual([1991] + FIRST_USE[1:], settings_ints(folder))
            viewer.close()

            viewer = self.viewer = Viewer()
            viewer.wait_line("rendered 600x400")
            window = viewer.window()
            self.assertIn("birth date 1991-07-06", xdotool("getwindowname", window))
        finally:
            del os.environ["XDG_CONFIG_HOME"]

    def test_status_bar_reads_the_chart(self):
        """Under code page 1252, where the ANSI title loses its Hangul."""
        birth, month = (1985, 2, 28), (2010, 11)
        write_settings(self.settings, list(birth) + list(month) + DEFAULTS[5:])
        size = (621, 400)  # 620 = 20 x 31: column 20 (d - 1) is where day d starts
        viewer = self.viewer = Viewer("--settings-dir", self.settings, "--size", "%dx%d" % size,
                                      locale="C.UTF-8")
        viewer.wait_line("rendered %dx%d" % size)
        window = viewer.window()
        self.assertEqual("%s: month 2010-11, birth date 1985-02-28" % PLUGIN_TITLE,
                         xdotool("getwindowname", window))
        report = info_report(self.settings)
        picture = wait_until_shown(window, render_file(
            self.settings, size, os.path.join(self.work, "chart.png")))
        band = size[1] // 10
        chart_top, zero_row = 2 * band, 2 * band + (size[1] - 2 * band) // 2

        checked = set()
        for start in range(report["monthDays"]):
            x = 20 * start
            t = x / (size[0] - 1) * 31.0  # as the chart area computes it
            day = min(int(t) + 1, report["monthDays"])
            date = datetime.date(month[0], month[1], day)
            status = status_at(x, 300, "%s %s, day %d of %d" % (
                WEEKDAYS[date.weekday()], date.isoformat(), day, report["monthDays"]))
            values, crossing = parse_day_status(status)
            with self.subTest(x=x, status=status):
                # t is the start of day start + 1, whose value info gives.
                for c, cycle in enumerate(CYCLES):
                    self.assertAlmostEqual(report["days"][start][cycle], values[c], delta=0.1)
                self.assertEqual([cycle for cycle in CYCLES
                                  if day in report["critical"][cycle]], crossing)
                # Clear of the zero line, every pixel of the curve in the column
                # lies on the side of its sign (a later curve may cover it).
                for c, colour in enumerate(CURVE_COLOURS):
                    rows = [y for y in range(chart_top, size[1])
                            if picture.pixel(x, y) == colour]
                    if abs(values[c]) >= 5 and rows:
                        positive = values[c] > 0
                        self.assertEqual([], [y for y in rows if (y < zero_row) != positive],
                                         "%s %.1f%%: curve rows %r, zero line %d"
                                         % (CYCLES[c], values[c], rows, zero_row))
                        checked.add((c, positive))
        self.assertEqual({(c, sign) for c in range(3) for sign in (False, True)}, checked,
                         "each curve checked above and below the zero line")

        summary = month_summary(report)
        # The first and last rows of the chart area read the day; the bands, the
        # status bar, the columns past the month's end and the world outside
        # the window read the month.
        for x, y in ((40, chart_top - 1), (300, 5), (300, size[1] + 2), (615, 300)):
            with self.subTest(x=x, y=y):
                status_at(0, chart_top, "Mon 2010-11-01, day 1 of 30")
                status_at(40, size[1] - 1, "Wed 2010-11-03, day 3 of 30")
                self.assertEqual(summary, status_at(x, y, summary[0]))
        status_at(300, 300, "Tue 2010-11-16, day 16 of 30")
        xdotool("mousemove", 1270, 1010)  # off the window: the month again
        wait_for("the month's summary once the pointer has left",
                 lambda: read_view().status == summary, timeout=20)

        known = all_windows()
        keys(window, "F1")
        help_box = new_window(known, HELP_TITLE)
        keys(help_box, "Return")
        wait_for("the help box to close", lambda: window_titled(HELP_TITLE) is None, timeout=20)

    def test_page_across_the_year_and_at_the_first_month(self):
        """Page Up from January is December of the year before, Page Down
        from December January of the next; before 0001-01 there is no month.
        A settings file that another program changes is shown without F5."""
        write_settings(self.settings, DEFAULTS[:3] + [1, 1] + DEFAULTS[5:])
        viewer = self.viewer = Viewer("--settings-dir", self.settings)
        viewer.wait_line("rendered 600x400")
        window = viewer.window()

        def month_after(key, shown, renders):
            keys(window, key)
            viewer.wait_line("rendered 600x400", count=renders)
            self.assertEqual(DEFAULTS[:3] + list(shown) + DEFAULTS[5:],
                             settings_ints(self.settings))
            title = "month %d-%02d," % shown
            wait_for(title + " in the title bar",
                     lambda: title in xdotool("getwindowname", window), timeout=20)

        # Before the first month nothing is rendered or saved: the next key's
        # month and render count show it.
        keys(window, "Prior")
        month_after("Next", (1, 2), 2)
        month_after("Prior", (1, 1), 3)
        # Another program's change: the window follows it by itself.
        write_settings(self.settings, DEFAULTS[:3] + [2000, 1] + DEFAULTS[5:])
        viewer.wait_line("rendered 600x400", count=4, timeout=30)
        wait_for("month 2000-01 in the title bar",
                 lambda: "month 2000-01," in xdotool("getwindowname", window), timeout=20)
        month_after("Prior", (1999, 12), 5)
        month_after("Next", (2000, 1), 6)
        self.assertEqual([], viewer.errors)

    def test_a_korean_user_meets_the_view_in_korean(self):
        # Through the wrapper, from the user's LANG: the title, the status bar
        # over the chart and off it, and the key help's caption.
        write_settings(self.settings, [1985, 2, 28, 2010, 11] + DEFAULTS[5:])
        xdotool("mousemove", 1270, 1010)  # away from where the window opens
        viewer = self.viewer = Viewer("--settings-dir", self.settings, "--size", "400x300",
                                      language="ko_KR.UTF-8")
        viewer.wait_line("그림 400x300")
        window = viewer.window("2010-11, ")  # (xdotool's search matches no Hangul)
        self.assertEqual(PLUGIN_TITLE + ": 표시 월 2010-11, 생일 1985-02-28",
                         xdotool("getwindowname", window).strip())
        summary = wait_for("the month's summary", lambda: read_view().status, timeout=20)
        self.assertRegex(summary[0], r"^2010년 11월: 30일, 경과 일수 \d+일 \(생일 1985-02-28부터\)$")
        self.assertRegex(summary[1], r"^위험일: 신체 (11월 .*|없음); 감성 (11월 .*|없음); "
                                     r"지성 (11월 .*|없음)$")
        chart_top = 2 * (300 // 10)  # under the two bands
        day = status_at(0, chart_top + 5, "월 2010-11-01, 1일째 (이달 30일)")
        self.assertRegex(day[1], r"^신체 -?\d+\.\d%   감성 -?\d+\.\d%   지성 -?\d+\.\d%")
        known = all_windows()
        focus_view(window)
        keys(window, "F1")
        help_box = new_window(known, "biohost view: 키")
        keys(help_box, "Return")
        wait_for("the help box to close", lambda: window_titled("biohost view: 키") is None,
                 timeout=20)

    def test_page_through_months(self):
        # From the last month the dialog accepts, PageDown stays put.
        write_settings(self.settings, DEFAULTS[:3] + [3000, 12] + DEFAULTS[5:])
        xdotool("mousemove", 1270, 1010)  # away from where the window opens
        viewer = self.viewer = Viewer("--settings-dir", self.settings)
        viewer.wait_line("rendered 600x400")
        window = viewer.window()
        today = datetime.date.today()
        # The keys and the Month menu's items, each with the month then shown
        # and the renders so far.
        steps = (("Page_Down", (3000, 12), 1), ("Prior", (3000, 11), 2),
                 ("alt+m n", (3000, 12), 3), ("alt+m p", (3000, 11), 4),
                 ("Home", (today.year, today.month), 5))
        for key, shown, renders in steps:
            with self.subTest(key=key):
                keys(window, *key.split())
                viewer.wait_line("rendered 600x400", count=renders)
                title = "month %d-%02d," % shown
                wait_for(title + " in the title bar",
                         lambda: title in xdotool("getwindowname", window), timeout=20)
                self.assertEqual(DEFAULTS[:3] + list(shown) + DEFAULTS[5:],
                                 settings_ints(self.settings))
                # The module's image, and over it in the window today's mark
                # once the month shown is this month.
                this_month = shown == (today.year, today.month)
                wait_until_shown(window, render_file(
                    self.settings, (600, 400), os.path.join(self.work, "%d.png" % renders)),
                    today=today.day if this_month else None)
                summary = month_summary(info_report(self.settings))
                wait_for("the new month's summary %r" % summary,
                         lambda: read_view().status == summary, timeout=20)
        self.assertEqual([], viewer.errors)
        # Today's mark is the window's alone: a saved image is the module's.
        known = all_windows()
        keys(window, "ctrl+s")
        save_dialog = new_window(known)
        xdotool("windowfocus", "--sync", save_dialog)
        saved_path = os.path.join(self.work, "today.png")
        xdotool("type", windows_path(saved_path))
        xdotool("key", "Return")
        viewer.wait_line("saved %s (600x400)" % os.path.abspath(saved_path))
        module = render_file(self.settings, (600, 400), os.path.join(self.work, "module.png"))
        saved = xwd_image.read_png(saved_path)
        self.assertTrue(saved.rows == module.rows, "the saved image is not the module's: " +
                        first_difference(module.rows, saved.rows))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
