#!/usr/bin/env python3
"""scripts/check-layers.py on small trees of its own: what a row allows, and each use it refuses
named with its file and line."""

import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-layers.py"

TABLE = """\
# Architecture

| Layer | Folder | Holds | Uses |
|---|---|---|---|
| Top | `app/` | the program | `core/`, `base/Text.h` (`base_text`), `app/view/` |
| | `app/view/` | its pictures | `core/` |
| Below | `core/` | arithmetic | |
| | `base/`, `more/` | helpers | |
| Checks | `tests/` | the tests | `*` |

Text after the table: `elsewhere/` | `not/a/row`.
"""

# Every use the table allows: its own files (also a bare include), a subfolder without a row, a
# named folder, a named file, a subfolder with a row of its own where named, and anything from
# tests/; links of a named folder's target and of a named target.
ALLOWED = {
    "app/Main.cpp": '#include "app/Main.h"\n#include "Main.h"\n#include "app/parts/Part.h"\n'
                    '#include "core/Sum.h"\n#include "base/Text.h"\n#include "app/view/Plot.h"\n',
    "app/parts/Part.h": '#include "core/Sum.h"\n',
    "app/view/Plot.cpp": '#include "core/Sum.h"\n',
    "app/CMakeLists.txt":
        "add_executable(app Main.cpp)\n"
        "target_link_libraries(app PRIVATE core $<$<BOOL:1>:base_text> Qt6::Core)\n",
    "core/Sum.cpp": '#include "core/Sum.h"\n',
    "core/CMakeLists.txt": "add_library(core STATIC Sum.cpp)\n",
    "base/CMakeLists.txt":
        "add_library(base_text STATIC Text.cpp)\nadd_library(base_more STATIC More.cpp)\n",
    "tests/AppTest.cpp": '#include "app/Main.h"\n#include "base/More.h"\n',
    "tests/CMakeLists.txt": "target_link_libraries(app_tests PRIVATE core base_more)\n",
    "CMakeLists.txt": "add_subdirectory(app)\n",
    "build/Generated.cpp": '#include "anything/Else.h"\n',
}


def run(files, table=TABLE):
    with tempfile.TemporaryDirectory() as tree:
        root = pathlib.Path(tree)
        if table is not None:
            (root / "docs").mkdir()
            (root / "docs" / "architecture.md").write_text(table, encoding="utf-8")
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text, encoding="utf-8")
        done = subprocess.run([sys.executable, str(CHECK), tree], capture_output=True, text=True,
                              check=False)
        return done.returncode, done.stderr


class LayerCheck(unittest.TestCase):
    def test_a_tree_that_keeps_its_table_passes(self):
        self.assertEqual(run(ALLOWED), (0, ""))

    def test_each_use_the_table_does_not_name_is_refused_with_its_file_and_line(self):
        cases = [
            ("a folder not named", "core/Sum.cpp", '// sum\n#include "app/Main.h"\n',
             'core/Sum.cpp:2: #include "app/Main.h", which the row of core/ does not name'),
            ("a file of a folder named only by another", "app/Other.cpp",
             '#include "base/More.h"\n',
             'app/Other.cpp:1: #include "base/More.h", which the row of app/ does not name'),
            ("a folder beside it in the same row", "base/Text.cpp", '#include "more/Helper.h"\n',
             'base/Text.cpp:1: #include "more/Helper.h", which the row of base/ does not name'),
            ("its parent, from a subfolder with a row", "app/view/Plot.h",
             '#include "app/Main.h"\n',
             'app/view/Plot.h:1: #include "app/Main.h", which the row of app/view/ does not name'),
            ("a source in a folder without a row", "elsewhere/Lost.cpp", "int lost;\n",
             "elsewhere/Lost.cpp: its folder has no row in the layer table"),
            ("a target of a folder not named", "core/CMakeLists.txt",
             "add_library(core STATIC Sum.cpp)\n\ntarget_link_libraries(core\n  PUBLIC app)\n",
             "core/CMakeLists.txt:3: links app (app/), which the row of core/ does not name"),
            ("a target of a folder named only by another file", "app/CMakeLists.txt",
             "add_executable(app Main.cpp)\ntarget_link_libraries(app PRIVATE base_more)\n",
             "app/CMakeLists.txt:2: links base_more (base/), which the row of app/ does not name"),
            ("the objects of a target not named", "core/CMakeLists.txt",
             "add_library(core STATIC Sum.cpp\n  $<TARGET_OBJECTS:base_text>)\n",
             "core/CMakeLists.txt:2: links base_text (base/), which the row of core/ does not name"),
        ]
        for what, name, text, fault in cases:
            with self.subTest(what):
                code, errors = run({**ALLOWED, name: text})
                self.assertEqual(code, 1)
                self.assertEqual(errors.splitlines(),
                                 [fault, "1 uses that docs/architecture.md does not allow"])

    def test_without_a_table_nothing_passes(self):
        for what, table, message in [
            ("no file", None, "docs/architecture.md: No such file or directory"),
            ("no Uses column", "| Layer | Folder | Holds |\n|---|---|---|\n| | `app/` | it |\n",
             "docs/architecture.md: no table with the columns Folder and Uses, or no folder in it"),
        ]:
            with self.subTest(what):
                self.assertEqual(run(ALLOWED, table), (1, message + "\n"))


if __name__ == "__main__":
    unittest.main()
