#!/usr/bin/env python3
"""Without a display, "biohost view" says so in one line, exits non-zero and
leaves no settings folder behind.

usage: view_no_display_test.py BUILD_DIR PREFIX (a prefix no display test uses)"""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support"))
from biohost_run import environment, run_biohost  # noqa: E402

BUILD, PREFIX = sys.argv[1], sys.argv[2]


class ViewWithoutDisplay(unittest.TestCase):
    def test_one_line_and_a_failure(self):
        config = tempfile.mkdtemp(prefix="biohost-no-display-")
        self.addCleanup(shutil.rmtree, config, ignore_errors=True)
        folder = os.path.join(config, "biohost")
        env = environment(BUILD, PREFIX, XDG_CONFIG_HOME=config, DISPLAY=None)
        run = run_biohost(env, "view")
        self.assertNotEqual(0, run.returncode)
        self.assertEqual(b"", run.stdout)
        lines = run.stderr.decode("utf-8").splitlines()
        self.assertEqual(1, len(lines), lines)
        self.assertTrue(lines[0].startswith("biohost: view needs a display"), lines)
        self.assertFalse(os.path.exists(folder))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
