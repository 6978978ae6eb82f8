#!/usr/bin/env python3
"""Names through biohost under the code pages its users have: 1252 (whose OEM
page, 437, differs), 932 and 949; biohost run from a folder the code page
lacks; every path it prints compared whole; the text plot at the widths
around its boundaries."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support"))
from biohost_run import environment, run_biohost  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
LOCALES = {"1252": "C.UTF-8", "932": "ja_JP.UTF-8", "949": "ko_KR.UTF-8"}
# Each name, and whether each code page holds it: café is in 1252 (not in
# 437), 日本 in 932 and 949, 한글 in 949 alone, the emoji in none.
NAMES = ["café", "日本", "한글", "😀 ü"]


def run(arguments, locale, config, build=BUILD, **extra):
    env = environment(build, prefix=os.path.join(BUILD, "wineprefix"), locale=locale,
                      XDG_CONFIG_HOME=config, LANG="C.UTF-8", LC_ALL=None, LC_CTYPE=None,
                      LC_MESSAGES=None, BIOHOST_LANG=None, **extra)
    return run_biohost(env, *arguments)


class CodePages(unittest.TestCase):
    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="biohost-cp-")
        self.addCleanup(shutil.rmtree, self.base)
        self.config = os.path.join(self.base, "config")

    def test_settings_folders_and_images_by_their_given_names(self):
        for page, locale in LOCALES.items():
            for name in NAMES:
                with self.subTest(code_page=page, name=name):
                    folder = os.path.join(self.base, page, name)
                    os.makedirs(folder)
                    done = run(["set", "--birth", "1994-05-06", "--settings-dir", folder], locale,
                               self.config)
                    saved = os.path.join(folder, "vy_bio.dat")
                    self.assertEqual(0, done.returncode, done.stderr.decode())
                    self.assertEqual(("saved %s: birth 1994-05-06, month 2000-06, background "
                                      "245,245,255, compatibility 1970-07-06 and 1996-11-16\n"
                                      % saved).encode(), done.stdout)
                    self.assertEqual([b"vy_bio.dat"], sorted(os.listdir(folder.encode())))
                    out = os.path.join(folder, name + ".png")
                    done = run(["render", "--size", "60x40", "--settings-dir", folder,
                                "--out", out], locale, self.config)
                    self.assertEqual(("wrote %s (60x40)\n" % out).encode(), done.stdout,
                                     done.stderr.decode())
                    with open(out, "rb") as image:
                        self.assertEqual(b"\x89PNG", image.read(4))

    def test_biohost_run_from_a_folder_the_code_page_lacks(self):
        build = os.path.join(self.base, "빌드 😀 é")
        os.makedirs(os.path.join(build, "bin"))
        for name in ("biohost.exe", "vy_bio.dll"):
            shutil.copy(os.path.join(BUILD, "bin", name), os.path.join(build, "bin", name))
        for page, locale in LOCALES.items():
            with self.subTest(code_page=page):
                done = run(["--version"], locale, self.config, build=build)
                self.assertEqual(0, done.returncode, done.stderr.decode())
                self.assertEqual(("biohost 1.0.0 (%s)\nplug-in 1.0.0 (%s)\n"
                                  % (os.path.join(build, "bin", "biohost.exe"),
                                     os.path.join(build, "bin", "vy_bio.dll"))).encode(),
                                 done.stdout)
                done = run(["title"], locale, self.config, build=build)
                self.assertEqual(0, done.returncode, done.stderr.decode())
                if page == "949":
                    self.assertEqual("생채 리듬 그래프\n", done.stdout.decode())
                else:
                    # The module's title is Korean bytes, which other pages read as other text.
                    self.assertRegex(done.stdout.decode(), r"\A[^\n]+\n\Z")

    def test_a_missing_folder_is_printed_whole(self):
        for page, locale in LOCALES.items():
            with self.subTest(code_page=page):
                missing = os.path.join(self.base, "없는 곳 é", "더 없는 곳")
                done = run(["info", "--settings-dir", missing], locale, self.config)
                self.assertEqual(1, done.returncode)
                self.assertEqual(("biohost: --settings-dir %s: no such directory\n"
                                  % missing).encode(), done.stderr)


class PlotWidths(unittest.TestCase):
    """June 2000 has 30 days: the axis labels need 6 columns more than the
    days, each day gets a whole number of columns, and no line passes 1000
    columns of days. Known lengths of the plot's grid lines by width."""
    CASES = [(29, False, 30), (30, False, 30), (35, False, 30), (36, True, 36), (37, True, 36),
             (65, True, 36), (66, True, 66), (67, True, 66), (96, True, 96),
             (1006, True, 996), (1500, True, 996)]

    def test_widths_around_each_boundary(self):
        config = tempfile.mkdtemp(prefix="biohost-plot-")
        self.addCleanup(shutil.rmtree, config)
        settings = os.path.join(config, "settings")
        os.makedirs(settings)
        for width, axis, length in self.CASES:
            with self.subTest(width=width):
                done = run(["info", "--plot", "--settings-dir", settings], "ko_KR.UTF-8", config,
                           COLUMNS=str(width))
                self.assertEqual(0, done.returncode, done.stderr.decode())
                lines = done.stdout.decode().split("\n")
                grid = lines[1:18]
                self.assertEqual([length] * 17, [len(line) for line in grid], grid[0])
                self.assertEqual(axis, grid[0].startswith("+100 |"), grid[0][:8])
                self.assertEqual(axis, grid[8].startswith("   0 |"), grid[8][:8])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
