#!/usr/bin/env python3
"""Renders the pictures the README shows into docs/, with the project's own
tools: charts through "biohost render", and the settings dialog, the colour
picker, the compatibility dialog and the view window as biohost shows them on
an X display (run it through scripts/gallery.sh, which provides one).

Text pixels follow the system's FreeType version: compare the pictures only
with pictures made on the same system.

usage: gallery.py BUILD_DIR PREFIX OUT_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
import xwd_image  # noqa: E402
from x_session import all_windows, keys, new_window, snapshot, wait_for, xdotool  # noqa: E402

BUILD, PREFIX, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
BIOHOST = os.path.join(ROOT, "host", "biohost")
ENV = dict(os.environ, BIOHOST_BUILD=BUILD, BIOHOST_PREFIX=PREFIX)
SETTINGS_TITLE = "생체 리듬"
PICKER_TITLE = "색"
COMPAT_TITLE = "궁합이맟음"


def render(name, *arguments):
    path = os.path.join(OUT, name)
    subprocess.run([BIOHOST, "render", "--out", path, *arguments], check=True, env=ENV,
                   stdout=subprocess.DEVNULL)
    print("wrote", path)


def settled(window):
    """The window's picture once it stops changing: a dialog paints its
    controls one after another."""
    previous = snapshot(window)
    for _ in range(50):
        time.sleep(0.3)
        current = snapshot(window)
        if current.rows == previous.rows:
            return current
        previous = current
    return previous


def save(window, name):
    path = os.path.join(OUT, name)
    xwd_image.write_png(path, settled(window))
    print("wrote", path)


def start(*arguments):
    return subprocess.Popen([BIOHOST, *arguments], env=ENV, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)


def settings_dialog_pictures(settings):
    """The settings dialog, and from it the colour picker and the
    compatibility dialog."""
    known = all_windows()
    host = start("options", "--settings-dir", settings)
    dialog = new_window(known, SETTINGS_TITLE)
    save(dialog, "settings-dialog.png")
    known = all_windows()
    # From the year field to the colour button: month, day, view year,
    # view month, then the button.
    keys(dialog, "Tab", "Tab", "Tab", "Tab", "Tab", "space")
    picker = new_window(known, PICKER_TITLE)
    save(picker, "colour-picker.png")
    keys(picker, "Escape")
    known = all_windows()
    keys(dialog, "alt+g")  # the compatibility button
    compat = new_window(known, COMPAT_TITLE)
    keys(compat, "alt+h")  # check: shows the two result lines
    save(compat, "compatibility-dialog.png")
    keys(compat, "Escape")
    keys(dialog, "Escape")
    host.wait(timeout=30)


def view_picture(settings):
    host = start("view", "--settings-dir", settings, "--size", "600x400")
    wait_for("the first render", lambda: "rendered" in host.stdout.readline())
    window = wait_for("the view window", lambda: next(
        iter(xdotool("search", "--name", ": month [0-9]").split()), None))
    # The pointer over a day of the chart, so the status bar reads that day
    # (the offsets count from the window's corner, above its caption).
    xdotool("mousemove", "--window", window, 260, 300)
    save(window, "biohost-view.png")
    keys(window, "alt+f", "x")
    host.wait(timeout=30)


def main():
    os.makedirs(OUT, exist_ok=True)
    render("chart-default.png")
    render("chart-settings.png", "--size", "800x520", "--birth", "1985-02-28", "--month",
           "2010-12", "--background", "255,248,230")
    settings = tempfile.mkdtemp(prefix="biohost-gallery-")
    try:
        settings_dialog_pictures(settings)
        view_picture(settings)
    finally:
        shutil.rmtree(settings, ignore_errors=True)


if __name__ == "__main__":
    main()
