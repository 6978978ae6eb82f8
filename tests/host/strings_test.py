#!/usr/bin/env python3
"""biohost's string tables as written: every id of host/strings.h has a text in
the Korean and in the English table of host/strings.rc, no table names an id
the header lacks, and each pair has the same printf conversions in the same
order. (The compiled tables are checked again inside the program by the unit
tests.)

usage: strings_test.py SOURCE_DIR"""
import os
import re
import sys
import unittest

SOURCE = sys.argv[1]
CONVERSION = re.compile(r"%(?:%|[-+ #0]*(\*|\d+)?(?:\.(\*|\d+))?(I64|ll|l|h)?([a-zA-Z]))")


def header_ids():
    with open(os.path.join(SOURCE, "host", "strings.h"), encoding="utf-8") as file:
        return dict(re.findall(r"^#define (IDS_\w+) (\d+)", file.read(), re.M))


def tables():
    """{language line: {id name: text}}, the rc's escapes undone."""
    with open(os.path.join(SOURCE, "host", "strings.rc"), encoding="utf-8") as file:
        text = file.read()
    found, language = {}, None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("LANGUAGE "):
            language = line[len("LANGUAGE "):]
            found.setdefault(language, {})
            continue
        match = re.match(r'^(IDS_\w+)\s+"((?:[^"]|"")*)"$', line)
        if match:
            value = match.group(2).replace('""', '"')
            value = re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t", "r": "\r"}.get(
                m.group(1), m.group(1)), value)
            if match.group(1) in found[language]:
                raise AssertionError("%s twice in %s" % (match.group(1), language))
            found[language][match.group(1)] = value
    return found


def conversions(text):
    return [m.group(0) for m in CONVERSION.finditer(text) if m.group(0) != "%%"]


class StringTablesTest(unittest.TestCase):
    def test_both_languages_have_every_id(self):
        ids = header_ids()
        found = tables()
        self.assertEqual({"LANG_KOREAN, SUBLANG_KOREAN", "LANG_ENGLISH, SUBLANG_ENGLISH_US"},
                         set(found))
        self.assertEqual(len(ids), len(set(ids.values())), "two names for one id")
        for language, table in found.items():
            with self.subTest(language=language):
                self.assertEqual([], sorted(set(ids) - set(table)), "ids without text")
                self.assertEqual([], sorted(set(table) - set(ids)), "texts of unknown ids")

    def test_each_pair_takes_the_same_arguments(self):
        found = tables()
        korean = found["LANG_KOREAN, SUBLANG_KOREAN"]
        english = found["LANG_ENGLISH, SUBLANG_ENGLISH_US"]
        for name, text in english.items():
            with self.subTest(name=name):
                self.assertEqual(conversions(text), conversions(korean.get(name, "")),
                                 "%r / %r" % (text, korean.get(name)))

    def test_conversions_are_read_as_printf_reads_them(self):
        self.assertEqual(["%-10ls", "%3d"], conversions("%-10ls %3d of 100%%"))
        self.assertEqual(["%.*ls", "%ls"], conversions("option %.*ls (see %ls)"))
        self.assertEqual(["%I64u", "%08lX"], conversions("%I64u bytes (0x%08lX)"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
