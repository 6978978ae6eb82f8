"""Driving Wine windows on an X display the way a user does: xdotool for real
key presses and pointer moves, xwd for pictures. Shared by the biohost view
tests and the gallery script."""
import os
import select
import subprocess
import time

import xwd_image


def run_collected(arguments, env, timeout=120, while_running=None):
    """Runs a program with its output on pipes (while_running() may drive it
    meanwhile) and returns a CompletedProcess with the bytes it wrote, once it
    has ended. The pipes are not read to their end: a Wine system process that
    the program started (the desktop, services) inherits them and keeps them
    open long after the program has ended."""
    process = subprocess.Popen(arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=env)
    collected = {process.stdout: [], process.stderr: []}
    open_streams = list(collected)
    end = time.time() + timeout
    try:
        if while_running is not None:
            while_running()
        while True:
            ended = process.poll() is not None
            ready = select.select(open_streams, [], [], 0 if ended else 0.05)[0]
            for stream in ready:
                data = os.read(stream.fileno(), 65536)
                if data:
                    collected[stream].append(data)
                else:
                    open_streams.remove(stream)
            if ended and not ready:
                break
            if time.time() > end:
                raise subprocess.TimeoutExpired(arguments, timeout)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        process.stdout.close()
        process.stderr.close()
    return subprocess.CompletedProcess(arguments, process.returncode,
                                       b"".join(collected[process.stdout]),
                                       b"".join(collected[process.stderr]))


def stop_prefix_server(prefix):
    """Wine ties a prefix's desktop to the display its server first met: a
    test's prefix server must start with its display and end with it."""
    env = dict(os.environ, WINEPREFIX=os.path.abspath(prefix))
    for flag in ("-k", "-w"):
        subprocess.run(["wineserver", flag], env=env, capture_output=True, timeout=60)


def xdotool(*args, timeout=30):
    done = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                          timeout=timeout)
    return done.stdout.strip()


def wait_for(what, probe, timeout=60):
    end = time.time() + timeout
    while time.time() < end:
        value = probe()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + what)


def all_windows():
    """Mapped windows only: Wine maps a dialog once its controls exist and it is
    shown, and a key sent to it earlier would be lost."""
    return set(xdotool("search", "--onlyvisible", "--name", ".").split())


def window_titled(title, among=None):
    """xdotool's name search does not match Hangul, so names are compared here."""
    for window in among if among is not None else all_windows():
        if xdotool("getwindowname", window) == title:
            return window
    return None


def new_window(known, title=None):
    """Waits for a window that is not among the known ones (with that title)."""
    def probe():
        fresh = all_windows() - known
        if title is not None:
            return window_titled(title, fresh)
        return next(iter(fresh), None)
    return wait_for("a new window" if title is None else "the window " + title, probe)


def geometry(window):
    out = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=") for line in out.splitlines())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def snapshot(window):
    data = subprocess.run(["xwd", "-id", window, "-silent"], capture_output=True,
                          check=True).stdout
    return xwd_image.read_xwd(data)


def keys(window, *names):
    xdotool("windowfocus", "--sync", window)
    xdotool("key", *names)
