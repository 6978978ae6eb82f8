"""Driving Wine windows on an X display the way a user does: xdotool for real
key presses and pointer moves, xwd for pictures. Shared by the biohost view
tests and the gallery script."""
import os
import select
import subprocess
import time

import xwd_image


def start_session(prefix, env=None, timeout=600):
    """Boots the prefix's Wine session on the current display and keeps it
    until end_session(). A test starts its timers after this, so that no
    bounded wait pays for the boot (most of a minute under heavy load)."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    holder = subprocess.Popen([os.path.join(root, "scripts", "wine-run"), "--session",
                               os.path.abspath(prefix)], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, env=env)
    line = b""
    end = time.time() + timeout
    while not line.endswith(b"\n") and time.time() < end:
        if select.select([holder.stdout], [], [], 0.2)[0]:
            chunk = os.read(holder.stdout.fileno(), 64)
            if not chunk:
                break
            line += chunk
    holder.stdout.close()
    if line.strip() != b"ready":
        end_session(holder)
        raise AssertionError("the Wine session in %s did not start within %d s (%r)"
                             % (prefix, timeout, line))
    holder.wait(timeout=60)
    return holder


def end_session(holder):
    holder.stdin.close()
    if holder.poll() is None:
        holder.kill()
        holder.wait(timeout=30)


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
