#!/usr/bin/env python3
"""biohost's text through the Linux wrapper: exact UTF-8 bytes into a pipe and
into a pseudo-terminal, and file names outside ASCII in its arguments, whatever
locales the machine has generated.

usage: text_test.py BUILD_DIR"""
import os
import pty
import select
import shutil
import signal
import struct
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support"))
from biohost_run import (BIOHOST, DEFAULTS, environment as biohost_environment,  # noqa: E402
                         run_biohost, run_collected)
# How long a run on the terminal may keep it open (a Wine process that inherited
# it would keep it open for ever).
TERMINAL_SECONDS = 120
BUILD = sys.argv[1]
TITLE = "생채 리듬 그래프"


# A settings home of this test's own, never the user's, past its first use:
# it holds the module's defaults, so the texts here are the same every month.
HOME = tempfile.mkdtemp(prefix="biohost-text-")
os.makedirs(os.path.join(HOME, "biohost"))
with open(os.path.join(HOME, "biohost", "vy_bio.dat"), "wb") as _file:
    _file.write(struct.pack("<15i", *DEFAULTS))


def environment():
    # A fresh machine: the wrapper's Korean locale is not generated there.
    return biohost_environment(BUILD, XDG_CONFIG_HOME=HOME, LANG="C.UTF-8", LC_ALL=None,
                               LC_CTYPE=None, LC_MESSAGES=None, LOCPATH=None, BIOHOST_LANG=None)


def run_piped(*arguments):
    return run_biohost(environment(), *arguments)


def run_on_terminal(*arguments):
    """Runs biohost with stdin, stdout and stderr on one pseudo-terminal; returns
    what the terminal received and the exit status. The terminal turns each
    line feed into CR LF, as a terminal does."""
    pid, master = pty.fork()
    if pid == 0:
        os.execve(BIOHOST, [BIOHOST, *arguments], environment())
    received = b""
    deadline = time.monotonic() + TERMINAL_SECONDS
    while True:
        remaining = deadline - time.monotonic()
        ready = select.select([master], [], [], remaining)[0] if remaining > 0 else []
        if not ready:
            os.kill(pid, signal.SIGKILL)
            os.close(master)
            os.waitpid(pid, 0)
            raise AssertionError("biohost %s: the terminal was still open after %d s; got %r" %
                                 (" ".join(arguments), TERMINAL_SECONDS, received))
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal closes when the program ends
            break
        if not chunk:
            break
        received += chunk
    os.close(master)
    _, status = os.waitpid(pid, 0)
    return received, os.waitstatus_to_exitcode(status)


def first_difference(expected, actual):
    for i, (a, b) in enumerate(zip(expected, actual)):
        if a != b:
            return "first difference at byte %d: expected %r, got %r" % (i, expected, actual)
    return "expected %r, got %r" % (expected, actual)


class TextTest(unittest.TestCase):
    def assertBytes(self, expected, actual):
        self.assertEqual(expected, actual, first_difference(expected, actual))

    def test_title_through_a_pipe(self):
        run = run_piped("title")
        self.assertEqual(0, run.returncode, run.stderr)
        self.assertBytes((TITLE + "\n").encode("utf-8"), run.stdout)

    def test_title_on_a_terminal(self):
        received, status = run_on_terminal("title")
        self.assertEqual(0, status, received)
        self.assertBytes((TITLE + "\r\n").encode("utf-8"), received)

    def test_an_error_on_a_terminal_and_through_a_pipe(self):
        line = "biohost: --month 2000-13: expected YYYY-MM with year 1 to 3000, month 1 to 12"
        received, status = run_on_terminal("info", "--month", "2000-13")
        self.assertEqual(2, status)
        self.assertBytes((line + "\r\n").encode("utf-8"), received)
        run = run_piped("info", "--month", "2000-13")
        self.assertEqual(2, run.returncode)
        self.assertBytes(b"", run.stdout)
        self.assertBytes((line + "\n").encode("utf-8"), run.stderr)

    def test_compatibility_lines_in_utf8(self):
        """The module holds them in code page 932; the system's is 949 here."""
        expected = ("emotional   86 of 100  気持が通じ合う  (your feelings get through to each other)\r\n"
                    "physical    41 of 100  まあまあ  (so-so)\r\n").encode("utf-8")
        arguments = ("compat", "--man", "1970-07-06", "--woman", "1996-11-16")
        received, status = run_on_terminal(*arguments)
        self.assertEqual(0, status, received)
        self.assertBytes(expected, received)
        run = run_piped(*arguments)
        self.assertEqual(0, run.returncode, run.stderr)
        self.assertBytes(expected.replace(b"\r\n", b"\n"), run.stdout)

    def test_info_lines_end_in_a_bare_line_feed(self):
        run = run_piped("info")
        self.assertEqual(0, run.returncode, run.stderr)
        self.assertNotIn(b"\r", run.stdout)
        self.assertTrue(run.stdout.startswith(
            b"birth date 1970-07-06, month shown 2000-06 (30 days)\n"), run.stdout[:80])


class FileNamesTest(unittest.TestCase):
    """Names reach biohost as given and come back as given, on a machine
    without a generated Korean locale, the module's code page (949) holding
    them or not."""

    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="biohost-names-")
        self.addCleanup(shutil.rmtree, self.base)

    def folder(self, name):
        path = os.path.join(self.base, name)
        os.makedirs(path)
        return path

    def assertRun(self, run, status, stdout, stderr):
        self.assertEqual(status, run.returncode, run.stderr)
        for expected, actual in ((stdout, run.stdout), (stderr, run.stderr)):
            expected = expected.encode("utf-8")
            self.assertEqual(expected, actual, first_difference(expected, actual))

    def test_korean_names_for_the_image_and_the_settings(self):
        out = os.path.join(self.folder("한글 폴더"), "차트.png")
        settings = self.folder("설정") + "/"
        run = run_piped("set", "--settings-dir", settings, "--birth", "1990-01-02")
        self.assertEqual(0, run.returncode, run.stderr)
        run = run_piped("render", "--out", out, "--settings-dir", settings)
        self.assertRun(run, 0, "wrote %s (600x400)\n" % out, "")
        with open(out, "rb") as image:
            self.assertEqual(b"\x89PNG", image.read(4))
        self.assertEqual(60, os.path.getsize(os.path.join(settings, "vy_bio.dat")))
        run = run_piped("info", "--settings-dir", settings)
        self.assertEqual(0, run.returncode, run.stderr)
        self.assertTrue(run.stdout.startswith(b"birth date 1990-01-02,"), run.stdout[:80])
        missing = os.path.join(self.base, "없는 설정")
        run = run_piped("info", "--settings-dir", missing)
        self.assertRun(run, 1, "", "biohost: --settings-dir %s: no such directory\n" % missing)

    def test_images_at_names_the_code_page_lacks(self):
        cases = [
            ("accented folder", os.path.join(self.folder("café"), "chart.png"), b"\x89PNG"),
            ("emoji folder", os.path.join(self.folder("차트 😀"), "b.bmp"), b"BM"),
            ("accented and emoji file", os.path.join(self.folder("plain"), "é😀.bmp"), b"BM"),
        ]
        for name, out, magic in cases:
            with self.subTest(name):
                run = run_piped("render", "--out", out)
                self.assertRun(run, 0, "wrote %s (600x400)\n" % out, "")
                self.assertEqual([os.path.basename(out)], os.listdir(os.path.dirname(out)))
                with open(out, "rb") as image:
                    self.assertEqual(magic, image.read(len(magic)))

    def test_settings_in_folders_the_code_page_lacks(self):
        # Names that one code page character stands in for must stay apart;
        # a relative name comes back relative.
        self.addCleanup(os.chdir, os.getcwd())
        os.chdir(self.base)
        self.folder("ñandú")
        cases = [
            ("accented", self.folder("réglages") + "/", "1990-01-02"),
            ("other accent", self.folder("règlages"), "1991-02-03"),
            ("emoji", self.folder("📁 설정") + "/", "1992-03-04"),
            ("relative", "ñandú/", "1993-04-05"),
        ]
        for name, settings, birth in cases:
            with self.subTest(name):
                run = run_piped("set", "--settings-dir", settings, "--birth", birth)
                self.assertEqual(0, run.returncode, run.stderr)
                saved = os.path.join(settings, "vy_bio.dat")
                self.assertTrue(run.stdout.startswith(("saved %s: birth %s," % (saved, birth))
                                                      .encode("utf-8")), run.stdout)
                self.assertEqual(60, os.path.getsize(saved))
        for name, settings, birth in cases:
            with self.subTest(name):
                run = run_piped("info", "--settings-dir", settings)
                self.assertEqual(0, run.returncode, run.stderr)
                self.assertTrue(run.stdout.startswith(("birth date %s," % birth).encode()),
                                run.stdout[:80])
                out = os.path.join(settings, "chart.png")
                run = run_piped("render", "--out", out, "--settings-dir", settings)
                self.assertRun(run, 0, "wrote %s (600x400)\n" % out, "")
                self.assertEqual(["chart.png", "vy_bio.dat"], sorted(os.listdir(settings)))

    def test_a_settings_home_the_code_page_lacks(self):
        config = os.path.join(self.base, "josé 😀")
        env = dict(environment(), XDG_CONFIG_HOME=config)
        run = run_biohost(env, "set", "--birth", "1994-05-06")
        self.assertEqual(0, run.returncode, run.stderr)
        saved = os.path.join(config, "biohost", "vy_bio.dat")
        self.assertTrue(run.stdout.startswith(("saved %s: birth 1994-05-06," % saved)
                                              .encode("utf-8")), run.stdout)
        self.assertEqual(60, os.path.getsize(saved))
        run = run_biohost(env, "info")
        self.assertEqual(0, run.returncode, run.stderr)
        self.assertTrue(run.stdout.startswith(b"birth date 1994-05-06,"), run.stdout[:80])

    def test_missing_names_and_other_arguments_as_given(self):
        missing = os.path.join(self.base, "déjà 😀")
        run = run_piped("info", "--settings-dir", missing)
        self.assertRun(run, 1, "", "biohost: --settings-dir %s: no such directory\n" % missing)
        dll = os.path.join(self.base, "café.dll")
        run = run_piped("title", "--dll", dll)
        self.assertEqual(1, run.returncode)
        self.assertTrue(run.stderr.startswith(("biohost: cannot load the plug-in %s: " % dll)
                                              .encode("utf-8")), run.stderr)
        out = os.path.join(self.base, "a.bmp")
        run = run_piped("render", "--out", out, "--birth", "é")
        # Inside biohost the text is UTF-16: a letter is a wrong date, not a wrong code page.
        self.assertRun(run, 2, "", "biohost: --birth é: expected YYYY-MM-DD with year 1 to "
                       "3000, month 1 to 12, day 1 to 31\n")
        self.assertEqual([], [f for _, _, files in os.walk(self.base) for f in files])


class HomeFromTheEnvironment(unittest.TestCase):
    """The settings home the wrapper takes from XDG_CONFIG_HOME or HOME, as
    the XDG rules say, and the variable named when it cannot serve."""

    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="biohost-xdg-")
        self.addCleanup(shutil.rmtree, self.base)

    def run_with(self, config, *arguments):
        env = dict(environment(), HOME=self.base, XDG_CONFIG_HOME=config)
        return run_biohost(env, *arguments)

    def test_a_relative_config_home_is_ignored(self):
        run = self.run_with("relative/config", "info", "--json")
        self.assertEqual(0, run.returncode, run.stderr)
        home_file = os.path.join(self.base, ".config", "biohost", "vy_bio.dat")
        self.assertTrue(os.path.isfile(home_file), os.listdir(self.base))
        self.assertTrue(run.stderr.startswith(("biohost: first use: %s holds" % home_file)
                                              .encode("utf-8")), run.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.base, "relative")))

    def test_a_home_too_long_names_the_variable(self):
        config = os.path.join(self.base, "a" * 300)
        run = self.run_with(config, "info")
        self.assertRun(run, 1, "", "biohost: the settings folder %s/biohost (from XDG_CONFIG_HOME) "
                       "is longer than the 245 characters the module takes\n" % config)

    def test_a_home_that_cannot_be_made_still_serves_reading(self):
        config = "/proc/biohost-none"
        run = self.run_with(config, "info")
        self.assertEqual(0, run.returncode, run.stderr)
        self.assertTrue(run.stdout.startswith(b"birth date 1970-07-06, month shown 2000-06"),
                        run.stdout[:60])
        self.assertEqual(1, run.stderr.count(b"\n"), run.stderr)
        self.assertTrue(run.stderr.startswith(("biohost: warning: cannot create the settings "
                                               "folder %s/biohost (" % config).encode()),
                        run.stderr)
        run = self.run_with(config, "set", "--birth", "1999-09-09")
        self.assertEqual(1, run.returncode)
        self.assertTrue(run.stderr.startswith(("biohost: cannot create the settings folder "
                                               "%s/biohost: " % config).encode()), run.stderr)

    assertRun = FileNamesTest.assertRun


class LanguageTest(unittest.TestCase):
    """The wrapper hands biohost the language of the user's locale variables
    (the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty),
    unless BIOHOST_LANG is set, under either code page."""
    KOREAN = "사용법: biohost title [--dll PATH]\n"
    ENGLISH = "usage: biohost title [--dll PATH]\n"

    def help_first_line(self, variables, locale=None):
        env = environment()
        env.pop("LANG")
        env.update(variables)
        if locale:
            env["BIO_WINE_LOCALE"] = locale
        run = run_collected([BIOHOST, "help", "title"], env)
        self.assertEqual(0, run.returncode, run.stderr)
        # (bash itself may warn of a locale the machine has not generated)
        self.assertNotIn(b"biohost:", run.stderr)
        return run.stdout.decode("utf-8").split("\n", 1)[0] + "\n"

    def test_language_from_the_environment(self):
        cases = (
            ({"LANG": "ko_KR.UTF-8"}, self.KOREAN),
            ({"LANG": "ko_KR"}, self.KOREAN),
            ({"LANG": "C.UTF-8"}, self.ENGLISH),
            ({"LANG": "en_US.UTF-8"}, self.ENGLISH),
            ({"LANG": "ja_JP.UTF-8"}, self.ENGLISH),
            ({}, self.ENGLISH),
            ({"LC_ALL": "C.UTF-8", "LANG": "ko_KR.UTF-8"}, self.ENGLISH),
            ({"LC_ALL": "ko_KR.UTF-8", "LANG": "C.UTF-8"}, self.KOREAN),
            ({"LC_MESSAGES": "ko_KR.UTF-8", "LANG": "C.UTF-8"}, self.KOREAN),
            ({"LC_ALL": "", "LC_MESSAGES": "", "LANG": "ko_KR.UTF-8"}, self.KOREAN),
            ({"LC_MESSAGES": "C", "LANG": "ko_KR.UTF-8"}, self.ENGLISH),
            ({"LANG": "ko_KR.UTF-8", "BIOHOST_LANG": "en"}, self.ENGLISH),
            ({"LANG": "C.UTF-8", "BIOHOST_LANG": "ko"}, self.KOREAN),
        )
        # The program's code page (949 by default, 1252 here) is no language.
        for locale in (None, "C.UTF-8"):
            for variables, expected in cases:
                with self.subTest(variables=variables, code_page_locale=locale):
                    self.assertEqual(expected, self.help_first_line(variables, locale))

    def test_lang_wins_over_the_environment(self):
        env = dict(environment(), LANG="ko_KR.UTF-8", BIOHOST_LANG="ko")
        run = run_collected([BIOHOST, "--lang", "en", "help", "title"], env)
        self.assertEqual(0, run.returncode, run.stderr)
        self.assertTrue(run.stdout.decode("utf-8").startswith(self.ENGLISH), run.stdout)

    def test_korean_on_a_terminal(self):
        line = "biohost: --month 2000-13: YYYY-MM 형식이어야 합니다 (연도 1~3000, 월 1~12)"
        received, status = run_on_terminal("--lang", "ko", "info", "--month", "2000-13")
        self.assertEqual(2, status)
        self.assertEqual((line + "\r\n").encode("utf-8"), received)


if __name__ == "__main__":
    try:
        unittest.main(argv=sys.argv[:1])
    finally:
        shutil.rmtree(HOME, ignore_errors=True)
