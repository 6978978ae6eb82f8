#!/usr/bin/python3
"""biohost's output through pipes, as a script or `biohost ... 2>&1 | less`
reads it: both streams must reach their end soon after biohost does, also
when biohost is the first program of a Wine session (whose background
processes would inherit what it was given) and another program keeps that
session alive afterwards, and when it starts just as the previous session is
ending. The wrapper runs in a prefix of this test's own, whose server the test
stops between runs.

usage: pipes_test.py BUILD_DIR PREFIX [TEST NAMES...]"""
import fcntl
import os
import select
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BIOHOST = os.path.join(ROOT, "host", "biohost")
LOADER = "/usr/lib/wine/wine" if os.path.exists("/usr/lib/wine/wine") else "wine"
BUILD, PREFIX = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
# Generous for a loaded machine: a command here takes well under a second once
# its session runs, a session's boot up to most of a minute.
RUN_LIMIT = 120
# How long a stream may stay open after biohost has ended: the wrapper's own
# relays finish at once; a Wine process holding it would keep it for as long
# as the session lives.
CLOSE_LIMIT = 5
TITLE = "생채 리듬 그래프"  # the module's string resource, spelling and all

# (command, expected exit status, text expected on stdout, on stderr)
COMMANDS = (
    (("title",), 0, TITLE, ""),
    (("info", "--month", "2000-06", "--birth", "1970-07-06"), 0, "month shown 2000-06", ""),
    (("frobnicate",), 2, "", "unknown command frobnicate"),
)


def wine_env():
    return dict(os.environ, WINEPREFIX=PREFIX, WINEARCH="win32", WINEDEBUG="-all",
                WINEDLLOVERRIDES="mscoree,mshtml=")


def stop_server():
    for flag in ("-k", "-w"):
        subprocess.run(["wineserver", flag], env=wine_env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)


def setUpModule():
    # The programs started here without the wrapper need the prefix made.
    subprocess.run([os.path.join(ROOT, "scripts", "wine-prefix.sh"), PREFIX], check=True,
                   stdin=subprocess.DEVNULL, timeout=900)


class Run:
    """One biohost command started with stdout and stderr on pipes."""

    def __init__(self, env, arguments):
        self.arguments = arguments
        self.process = subprocess.Popen([BIOHOST, *arguments], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        self.data = {"stdout": b"", "stderr": b""}

    def finish(self):
        """Reads both streams until each reaches its end; fails when biohost
        runs past RUN_LIMIT or a stream stays open past CLOSE_LIMIT after it."""
        streams = {self.process.stdout.fileno(): "stdout", self.process.stderr.fileno(): "stderr"}
        start = time.monotonic()
        ended = None
        try:
            while streams:
                now = time.monotonic()
                if ended is None and self.process.poll() is not None:
                    ended = now
                if ended is None and now - start > RUN_LIMIT:
                    raise AssertionError("biohost %s still runs after %d s"
                                         % (" ".join(self.arguments), RUN_LIMIT))
                if ended is not None and now - ended > CLOSE_LIMIT:
                    raise AssertionError(
                        "biohost %s ended, but its %s stayed open %d s longer (held by %s)"
                        % (" ".join(self.arguments), " and ".join(sorted(streams.values())),
                           CLOSE_LIMIT, holders(self.process.stdout.fileno(),
                                                self.process.stderr.fileno())))
                for fd in select.select(list(streams), [], [], 0.05)[0]:
                    chunk = os.read(fd, 65536)
                    if chunk:
                        self.data[streams[fd]] += chunk
                    else:
                        del streams[fd]
            self.process.wait(timeout=RUN_LIMIT)
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait(timeout=30)
            self.process.stdout.close()
            self.process.stderr.close()
        return (self.process.returncode, self.data["stdout"].decode("utf-8"),
                self.data["stderr"].decode("utf-8"))


def programs_holding(matches, nobody):
    """The programs with a descriptor whose link matches, for the message."""
    names = set()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        if int(pid) == os.getpid():
            continue
        try:
            for fd in os.listdir("/proc/%s/fd" % pid):
                if matches(os.readlink("/proc/%s/fd/%s" % (pid, fd))):
                    with open("/proc/%s/cmdline" % pid, "rb") as file:
                        names.add(file.read().split(b"\0")[0].decode(errors="replace"))
        except OSError:
            continue
    return ", ".join(sorted(names)) or nobody


def holders(*fds):
    """The processes that keep the pipes behind our read ends open."""
    inodes = {os.fstat(fd).st_ino for fd in fds}
    return programs_holding(
        lambda link: link.startswith("pipe:[") and int(link[6:-1]) in inodes, "nobody any more")


class Keeper:
    """Another Wine program in the session, started by no wrapper, with its
    output closed: it keeps the session alive until stopped."""

    def __init__(self):
        self.process = subprocess.Popen([LOADER, "cmd", "/c", "set /p line="],
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, env=wine_env())

    def stop(self):
        self.process.stdin.close()
        try:
            self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=30)
            raise AssertionError("the keeping program did not end when its input closed")


class Pipes(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.TemporaryDirectory()
        self.env = dict(os.environ, BIOHOST_BUILD=BUILD, BIOHOST_PREFIX=PREFIX,
                        HOME=self.home.name, XDG_CONFIG_HOME=os.path.join(self.home.name, "config"))
        for variable in ("DISPLAY", "BIO_WINE_LOCALE", "XDG_DATA_HOME"):
            self.env.pop(variable, None)
        self.keepers = []
        stop_server()

    def tearDown(self):
        for keeper in self.keepers:
            if keeper.process.poll() is None:
                keeper.process.kill()
                keeper.process.wait(timeout=30)
        stop_server()
        self.home.cleanup()

    def check(self, run, command):
        arguments, status, out, err = command
        code, stdout, stderr = run.finish()
        what = "biohost " + " ".join(arguments)
        self.assertEqual(code, status, "%s: exit status (stderr %r)" % (what, stderr))
        self.assertIn(out, stdout, what + ": stdout")
        self.assertIn(err, stderr, what + ": stderr")

    def test_streams_end_with_biohost_while_another_program_keeps_the_session(self):
        # Each round starts a session with one short program, then a command
        # at a later moment after that program's end: at once, and through the
        # second or two in which the session winds down after its last program
        # (its desktop ends first, then its services, then its server), timed
        # from that end so that a slow boot under load moves nothing. A program
        # that keeps the session starts just after the command, so whatever the
        # command's run left in the session lives on.
        for round_number in range(20):
            command = COMMANDS[round_number % len(COMMANDS)]
            delay = 0.15 * round_number
            with self.subTest(round=round_number, delay=delay, command=command[0]):
                stop_server()
                first = subprocess.Popen([LOADER, "cmd", "/c", "exit"], stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         env=wine_env())
                first.wait(timeout=RUN_LIMIT)
                time.sleep(delay)
                run = Run(self.env, command[0])
                time.sleep(0.3)
                keeper = Keeper()
                self.keepers.append(keeper)
                self.check(run, command)
                keeper.stop()

    def test_a_session_already_kept_by_another_program(self):
        keeper = Keeper()
        self.keepers.append(keeper)
        for command in COMMANDS:
            with self.subTest(command=command[0]):
                self.check(Run(self.env, command[0]), command)
        keeper.stop()

    def test_two_runs_started_at_once_on_a_stopped_server(self):
        # The second a little later each round, so that it meets the first
        # one's boot at each of its steps.
        for round_number in range(10):
            offset = 0.05 * round_number
            with self.subTest(round=round_number, offset=offset):
                stop_server()
                runs = [Run(self.env, COMMANDS[0][0])]
                time.sleep(offset)
                runs.append(Run(self.env, COMMANDS[1][0]))
                keeper = Keeper()
                self.keepers.append(keeper)
                for run, command in zip(runs, COMMANDS):
                    self.check(run, command)
                keeper.stop()


class Locks(unittest.TestCase):
    """The locks that keep two runs from setting up or booting a prefix at the
    same time: a wait for one is bounded and says which lock it was, and no
    Wine process keeps one after the run that took it."""

    def run_waiting(self, arguments):
        env = dict(wine_env(), BIO_WINE_LOCK_WAIT="2")
        env.pop("DISPLAY", None)
        return subprocess.run(arguments, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, env=env, timeout=RUN_LIMIT)

    def test_a_held_boot_lock_fails_naming_it(self):
        stop_server()
        with open(PREFIX + ".boot", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            done = self.run_waiting([os.path.join(ROOT, "scripts", "wine-run"), PREFIX,
                                     "cmd", "/c", "exit"])
        self.assertNotEqual(done.returncode, 0)
        self.assertIn(PREFIX + ".boot", done.stderr)
        self.assertIn("2 s", done.stderr)

    def test_a_held_setup_lock_fails_naming_it(self):
        with tempfile.TemporaryDirectory() as base:
            prefix = os.path.join(base, "wineprefix-unmade")
            with open(prefix + ".lock", "w") as lock:
                fcntl.flock(lock, fcntl.LOCK_EX)
                done = self.run_waiting([os.path.join(ROOT, "scripts", "wine-prefix.sh"),
                                         prefix])
            self.assertNotEqual(done.returncode, 0)
            self.assertIn(prefix + ".lock", done.stderr)
            self.assertFalse(os.listdir(prefix), "the prefix was set up without its lock")

    def test_the_session_keeps_no_lock(self):
        # The run boots the session; another program keeps it afterwards.
        stop_server()
        keeper = None
        try:
            with tempfile.TemporaryDirectory() as home:
                env = dict(os.environ, BIOHOST_BUILD=BUILD, BIOHOST_PREFIX=PREFIX, HOME=home,
                           XDG_CONFIG_HOME=os.path.join(home, "config"))
                env.pop("DISPLAY", None)
                run = Run(env, COMMANDS[0][0])
                time.sleep(0.3)
                keeper = Keeper()
                run.finish()
            # The run's own holder may take a moment to end after the program.
            end = time.monotonic() + CLOSE_LIMIT
            with open(PREFIX + ".boot", "w") as lock:
                while True:
                    try:
                        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                        break
                    except BlockingIOError:
                        if time.monotonic() > end:
                            self.fail("the boot lock stays taken while the session runs "
                                      "(held by %s)" % holders_of_file(PREFIX + ".boot"))
                        time.sleep(0.1)
        finally:
            if keeper is not None:
                keeper.stop()
            stop_server()


def holders_of_file(path):
    return programs_holding(lambda link: link == path, "nobody")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
