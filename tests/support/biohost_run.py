"""Running biohost through its Linux wrapper from the Python tests: the
wrapper's path, an environment of the test's own, and a run that collects
both streams without waiting on pipes that Wine's processes keep open."""
import os
import select
import struct
import subprocess
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BIOHOST = os.path.join(ROOT, "host", "biohost")
# The defaults of a settings file, as 15 little-endian integers.
DEFAULTS = [1970, 7, 6, 2000, 6, 12, 1970, 7, 6, 1996, 11, 16, 245, 245, 255]
# A settings home's first use holds the defaults with the month shown set to
# the month of today's date.
_NOW = time.localtime()
FIRST_USE = DEFAULTS[:3] + [_NOW.tm_year, _NOW.tm_mon] + DEFAULTS[5:]
THIS_MONTH = "%04d-%02d" % (_NOW.tm_year, _NOW.tm_mon)


def environment(build, prefix=None, locale=None, **variables):
    """This process's environment for biohost of the build: in the prefix
    when one is given (otherwise the build's own), under the locale when one
    is given (otherwise biohost's own choice), with the variables set (None
    removes one)."""
    env = dict(os.environ, BIOHOST_BUILD=build)
    env.pop("BIO_WINE_LOCALE", None)
    env.pop("BIOHOST_PREFIX", None)
    if prefix is not None:
        env["BIOHOST_PREFIX"] = prefix
    if locale is not None:
        env["BIO_WINE_LOCALE"] = locale
    for name, value in variables.items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return env


# How long a program's pipes may stay open after it has ended: nothing of
# ours holds them then; a Wine process that inherited them would hold them
# for as long as its session lives.
CLOSE_LIMIT = 10


def run_collected(arguments, env, timeout=120, while_running=None):
    """Runs a program with its output on pipes (while_running() may drive it
    meanwhile) and returns a CompletedProcess with the bytes it wrote, once it
    has ended and both pipes have reached their end. Fails when a pipe stays
    open CLOSE_LIMIT seconds after the program, as a caller reading it would
    wait."""
    process = subprocess.Popen(arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=env)
    collected = {process.stdout: [], process.stderr: []}
    open_streams = list(collected)
    end = time.time() + timeout
    ended = None
    try:
        if while_running is not None:
            while_running()
        while open_streams:
            if ended is None and process.poll() is not None:
                ended = time.time()
            for stream in select.select(open_streams, [], [], 0.05)[0]:
                data = os.read(stream.fileno(), 65536)
                if data:
                    collected[stream].append(data)
                else:
                    open_streams.remove(stream)
            if ended is not None and open_streams and time.time() > ended + CLOSE_LIMIT:
                raise AssertionError("%s ended, but its output stayed open %d s longer"
                                     % (arguments, CLOSE_LIMIT))
            if ended is None and time.time() > end:
                raise subprocess.TimeoutExpired(arguments, timeout)
        process.wait(timeout=timeout)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait(timeout=30)
        process.stdout.close()
        process.stderr.close()
    return subprocess.CompletedProcess(arguments, process.returncode,
                                       b"".join(collected[process.stdout]),
                                       b"".join(collected[process.stderr]))


def run_biohost(env, *arguments, timeout=120, while_running=None, text=False):
    """biohost with the arguments, its output as bytes (or UTF-8 text)."""
    run = run_collected([BIOHOST, *arguments], env, timeout=timeout, while_running=while_running)
    if text:
        run.stdout, run.stderr = run.stdout.decode("utf-8"), run.stderr.decode("utf-8")
    return run


def settings_ints(path):
    """A settings file's 15 integers, or its bytes when it is not 60 long."""
    with open(path, "rb") as file:
        data = file.read()
    return list(struct.unpack("<15i", data)) if len(data) == 60 else data
