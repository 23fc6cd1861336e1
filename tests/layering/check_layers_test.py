#!/usr/bin/env python3
"""scripts/check-layers on small trees: one include each, and what it says."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers")

# Headers every case's tree has, so that an include names a real file.
TREE = [
    "base/result.hpp", "json/json.hpp", "net/http.hpp", "dispatch/commands.hpp",
    "telemetry/reports.hpp", "app/run.hpp", "commands/lcu/lcu.hpp", "commands/lcu/rest_private.hpp",
    "commands/perks/perks.hpp", "commands/dragon/dragon.hpp", "shell/gtk/entry.hpp",
    "shell/gtk/desktop.hpp", "shell/headless/headless.hpp",
]

# (file, its include, a part of the complaint or None when it is allowed)
CASES = [
    ("commands/perks/apply.cpp", "commands/lcu/lcu.hpp", None),
    ("commands/perks/apply.cpp", "base/result.hpp", None),
    ("commands/lcu/rest.cpp", "commands/lcu/rest_private.hpp", None),
    ("app/run.cpp", "commands/dragon/dragon.hpp", None),
    ("shell/gtk/desktop.cpp", "telemetry/reports.hpp", None),
    ("main.cpp", "shell/gtk/entry.hpp", None),
    ("json/json.cpp", "net/http.hpp", 'json/json.cpp:3: upward include of "net/http.hpp": json may not use net'),
    ("base/url.cpp", "app/run.hpp", "upward include"),
    ("dispatch/commands.cpp", "telemetry/reports.hpp", "dispatch may not use telemetry"),
    ("commands/lcu/rest.cpp", "commands/perks/perks.hpp", "upward include"),
    ("commands/perks/apply.cpp", "commands/dragon/dragon.hpp", "sideways include"),
    ("net/http.cpp", "dispatch/commands.hpp", "sideways include"),
    ("shell/gtk/desktop.cpp", "shell/headless/headless.hpp", "sideways include"),
    ("commands/perks/apply.cpp", "commands/lcu/rest_private.hpp",
     '"commands/lcu/rest_private.hpp" is private to lcu; include "commands/lcu/lcu.hpp"'),
    ("main.cpp", "shell/gtk/desktop.hpp", "is private to shell_gtk"),
    ("main.cpp", "app/run.hpp", "entry may not use app"),
    ("other/thing.cpp", "base/result.hpp", "other/thing.cpp lies in no layer"),
]


def run_on(tree, file, include):
    with tempfile.TemporaryDirectory() as src:
        for path in tree + [file]:
            os.makedirs(os.path.join(src, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(src, path), "w") as f:
                f.write("#pragma once\n\n" + (f'#include "{include}"\n' if path == file else ""))
        return subprocess.run([sys.executable, SCRIPT, src], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for file, include, complaint in CASES:
            with self.subTest(file=file, include=include):
                result = run_on(TREE, file, include)
                if complaint is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stderr, "")
                else:
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(complaint, result.stderr)

    def test_headers_outside_the_tree_are_not_placed(self):
        # Generated sources and third-party headers in quotes are the build's.
        result = run_on(TREE, "commands/perks/apply.cpp", "generated/page_assets_table.hpp")
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_edges_count_include_lines_per_pair(self):
        with tempfile.TemporaryDirectory() as src:
            os.makedirs(os.path.join(src, "commands/perks"))
            os.makedirs(os.path.join(src, "commands/lcu"))
            open(os.path.join(src, "commands/lcu/lcu.hpp"), "w").close()
            with open(os.path.join(src, "commands/perks/apply.cpp"), "w") as f:
                f.write('#include "commands/lcu/lcu.hpp"\n#include "commands/lcu/lcu.hpp"\n')
            out = subprocess.run([sys.executable, SCRIPT, "--edges", src], capture_output=True, text=True).stdout
            self.assertIn("| perks | lcu | 2 |", out)


if __name__ == "__main__":
    unittest.main()
