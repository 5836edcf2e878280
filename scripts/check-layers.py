#!/usr/bin/env python3
"""Checks the layers of docs/architecture.md against the code.

Reads the layer table (the one with the columns "Folder" and "Uses"): each folder in backticks in
a row's "Folder" cell may include its own files and what its "Uses" cell names in backticks: a
folder ending in "/", a single file, or `*` for every folder; and it may link the targets of those
folders and the CMake targets named there (the one way to allow a target of a folder that is named
only by some of its files). A file belongs to the
longest folder of the table its path starts with; a source in no folder of the table fails, so
that a new folder gets its row. Then every `#include "..."` of every source, and every library
that each CMake target links, must be allowed by its folder's row; each one that is not is named
with its file and line. Exits 0 when all are, 1 when one is not, 2 when the table cannot be read.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TABLE = ROOT / "docs" / "architecture.md"
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c", ".inc", ".in"}
# What no row describes: the build's output, the version control's, the scripts' and the docs.
SKIPPED_TOP = {".git", "docs", "scripts", "cmake"}
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', re.MULTILINE)
# An object library's objects built into a target are linked as a library is.
OBJECTS = re.compile(r"\$<TARGET_OBJECTS:([A-Za-z0-9_.-]+)>")
TICKED = re.compile(r"`([^`]+)`")
EVERY_FOLDER = "*"


def read_table():
    """The rows as {folder: set of allowed entries}, from the first table with Folder and Uses."""
    lines = TABLE.read_text(encoding="utf-8").splitlines()
    rows = {}
    columns = None
    for line in lines:
        if not line.startswith("|"):
            if columns is not None and rows:
                break
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if columns is None:
            if "Folder" in cells and "Uses" in cells:
                columns = (cells.index("Folder"), cells.index("Uses"))
            continue
        if all(set(cell) <= set("-: ") for cell in cells):
            continue
        folders = [f for f in TICKED.findall(cells[columns[0]]) if f.endswith("/")]
        uses = set(TICKED.findall(cells[columns[1]]))
        for folder in folders:
            rows[folder] = uses
    if not rows:
        sys.exit(f"{TABLE.relative_to(ROOT)}: no table with the columns Folder and Uses")
    return rows


def folder_of(path, rows):
    """The longest folder of the table that `path` (relative, with "/") lies in, or None."""
    best = None
    for folder in rows:
        if path.startswith(folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def linkable(source_folder, name, owner, rows):
    uses = rows[source_folder]
    if name in uses or EVERY_FOLDER in uses or folder_of(owner, rows) == source_folder:
        return True
    return any(use.endswith("/") and owner.startswith(use) for use in uses)


def allowed(source_folder, target, rows):
    uses = rows[source_folder]
    if EVERY_FOLDER in uses or target.startswith(source_folder):
        # A subfolder with a row of its own is another folder, not part of its parent.
        owner = folder_of(target, rows)
        if EVERY_FOLDER in uses or owner == source_folder:
            return True
    return any(target == use or (use.endswith("/") and target.startswith(use)) for use in uses)


def tracked_sources():
    for path in sorted(ROOT.rglob("*")):
        relative = path.relative_to(ROOT)
        top = relative.parts[0]
        if top in SKIPPED_TOP or top.startswith("build") or not path.is_file():
            continue
        if path.suffix in SOURCE_SUFFIXES or path.name == "CMakeLists.txt":
            yield relative.as_posix(), path


def cmake_targets(sources):
    """{target: folder of its CMakeLists.txt} for every library and executable defined."""
    targets = {}
    for relative, path in sources:
        if path.name != "CMakeLists.txt":
            continue
        for name in re.findall(r"add_(?:library|executable)\(\s*([A-Za-z0-9_.-]+)",
                               path.read_text(encoding="utf-8")):
            targets[name] = relative[: -len("CMakeLists.txt")]
    return targets


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def main():
    rows = read_table()
    sources = list(tracked_sources())
    targets = cmake_targets(sources)
    faults = []
    for relative, path in sources:
        folder = folder_of(relative, rows)
        if folder is None:
            if relative != "CMakeLists.txt":
                faults.append(f"{relative}: its folder has no row in the layer table")
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        if path.name == "CMakeLists.txt":
            links = [(call.start(), name)
                     for call in re.finditer(r"target_link_libraries\(([^)]*(?:\([^)]*\)[^)]*)*)\)",
                                             text)
                     for name in re.findall(r"[A-Za-z0-9_.-]+", call.group(1))[1:]]
            links += [(m.start(), m.group(1)) for m in re.finditer(OBJECTS, text)]
            for offset, name in links:
                owner = targets.get(name)
                if owner is not None and not linkable(folder, name, owner, rows):
                    faults.append(f"{relative}:{line_of(text, offset)}: links {name} ({owner}), "
                                  f"which the row of {folder} does not name")
            continue
        for include in INCLUDE.finditer(text):
            target = include.group(1)
            if "/" not in target:
                target = (pathlib.PurePosixPath(relative).parent / target).as_posix()
            if not allowed(folder, target, rows):
                faults.append(f'{relative}:{line_of(text, include.start())}: #include '
                              f'"{include.group(1)}", which the row of {folder} does not name')
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"{len(faults)} uses that {TABLE.relative_to(ROOT)} does not allow", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
