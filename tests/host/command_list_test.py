#!/usr/bin/env python3
"""The READMEs name every command of biohost's command table, and no other:
the table's list is read from biohost's own usage text."""
import os
import re
import subprocess
import sys
import unittest

BUILD = os.path.abspath(sys.argv[1])
SOURCE = os.path.abspath(sys.argv[2])


def table_commands():
    run = subprocess.run([os.path.join(SOURCE, "host", "biohost")], stdin=subprocess.DEVNULL,
                         capture_output=True, timeout=120,
                         env=dict(os.environ, BIOHOST_BUILD=BUILD))
    names = re.findall(r"^  biohost (\S+)", run.stderr.decode("utf-8"), re.M)
    if run.returncode != 2 or not names:
        raise AssertionError("no usage from biohost: %r" % (run.stderr,))
    return names


def read(*parts):
    with open(os.path.join(SOURCE, *parts), encoding="utf-8") as file:
        return file.read()


class CommandLists(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.commands = table_commands()

    def check_named(self, text, program, where):
        for name in self.commands:
            pattern = r"%s %s(?![\w-])" % (re.escape(program), re.escape(name))
            self.assertRegex(text, pattern, "%s does not list %s" % (where, name))

    def test_readme_synopsis_is_the_table(self):
        readme = read("README.md")
        listed = re.findall(r"^    host/biohost (\S+)", readme, re.M)
        self.assertEqual(self.commands, listed, "README.md's command list")

    def test_reference_synopsis_is_the_table(self):
        # The reference's first block is its synopsis; later blocks are examples.
        # release/README.txt's command block is checked by the release test.
        reference = read("docs", "biohost.md")
        synopsis = re.search(r"^    host/biohost .*?\n(?!    )", reference, re.M | re.S)
        self.assertIsNotNone(synopsis, "docs/biohost.md has no synopsis block")
        listed = re.findall(r"^    host/biohost (\S+)", synopsis.group(0), re.M)
        self.assertEqual(self.commands, listed, "docs/biohost.md's command list")
        self.check_named(reference, "biohost", "docs/biohost.md")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
