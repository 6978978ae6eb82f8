#!/usr/bin/env python3
"""biohost's sources read by role: no include circle among host/'s files, no
file much over 400 lines, and one declaration of each of the plug-in's
export types, in the contract header."""
import os
import re
import sys
import unittest

SOURCE = os.path.abspath(sys.argv[1])
HOST = os.path.join(SOURCE, "host")
LONGEST = 450
INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)


def host_files():
    for folder, _, names in os.walk(HOST):
        for name in names:
            if name.endswith((".cpp", ".h")):
                yield os.path.join(folder, name)


def includes(path):
    with open(path, encoding="utf-8") as file:
        text = file.read()
    found = []
    for name in INCLUDE.findall(text):
        target = os.path.normpath(os.path.join(os.path.dirname(path), name))
        if target.startswith(HOST + os.sep):
            found.append(target)
    return found


class Layout(unittest.TestCase):
    def test_no_include_circle(self):
        # A file's header and its source are one unit: a.cpp including b.h and
        # b.cpp including a.h is a circle too.
        def unit(path):
            return os.path.splitext(os.path.relpath(path, HOST))[0]
        edges = {}
        for path in host_files():
            edges.setdefault(unit(path), set()).update(
                unit(t) for t in includes(path) if unit(t) != unit(path))
        state = {}

        def visit(node, trail):
            state[node] = "open"
            for nxt in sorted(edges.get(node, ())):
                if state.get(nxt) == "open":
                    self.fail("include circle: " + " -> ".join(trail + [node, nxt]))
                if nxt not in state:
                    visit(nxt, trail + [node])
            state[node] = "done"
        for node in sorted(edges):
            if node not in state:
                visit(node, [])

    def test_no_file_much_over_400_lines(self):
        for path in host_files():
            with open(path, encoding="utf-8") as file:
                lines = sum(1 for _ in file)
            self.assertLessEqual(lines, LONGEST, os.path.relpath(path, SOURCE))

    def test_one_declaration_of_each_export_type(self):
        counts = {}
        for folder, dirs, names in os.walk(SOURCE):
            dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
            for name in names:
                if not name.endswith((".cpp", ".h")):
                    continue
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    # typedef R (CONV *Name)(...), or using Name = ...(*)(...)
                    text = f.read()
                    found_names = re.findall(r"typedef\s+\w+\s*\(\s*(?:\w+\s*)?\*\s*(\w+)\s*\)",
                                             text)
                    found_names += re.findall(r"using\s+(\w+)\s*=\s*[^;]*\(\s*(?:\w+\s*)?\*\s*\)",
                                              text)
                    for found in found_names:
                        counts.setdefault(found, []).append(os.path.join(folder, name))
        for export in ("FilterGetTitleFn", "FilterProcFn", "FilterOptionFn"):
            self.assertEqual([os.path.join(SOURCE, "resources", "plugin_contract.h")],
                             counts.get(export), export)
        others = {k: v for k, v in counts.items()
                  if k not in ("FilterGetTitleFn", "FilterProcFn", "FilterOptionFn")}
        self.assertEqual({}, {k: v for k, v in others.items() if "Filter" in k}, others)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
