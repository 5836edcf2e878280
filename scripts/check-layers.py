#!/usr/bin/env python3
"""Checks the layers of docs/architecture.md against the code.

Reads the layer table (the one with the columns "Folder" and "Uses"): each folder in backticks in
a row's "Folder" cell may include its own files and what its "Uses" cell names in backticks: a
folder ending in "/", a single file, or `*` for every folder; and it may link the targets of those
folders and the CMake targets named there (the one way to allow a target of a folder that is named
only by some of its files). A file belongs to the longest folder of the table its path starts
with; a source in no folder of the table fails, so that a new folder gets its row. Then every
`#include "..."` of every source, and every library that each CMake target links, must be allowed
by its folder's row; each one that is not is named with its file and line. Exits 0 when all are,
1 when one is not or the table cannot be read.

Usage: check-layers.py [TREE]   (TREE: the source tree, by default the one holding this script)
"""

import pathlib
import re
import sys

TABLE = pathlib.PurePosixPath("docs/architecture.md")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c", ".inc", ".in"}
# Folders no row describes: the scripts, the docs and CMake's own modules, besides the hidden
# ones and the builds' output.
SKIPPED_TOP = {"docs", "scripts", "cmake"}
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', re.MULTILINE)
LINKS = re.compile(r"target_link_libraries\(([^()]*(?:\([^()]*\)[^()]*)*)\)")
# An object library's objects built into a target are linked as a library is.
OBJECTS = re.compile(r"\$<TARGET_OBJECTS:([A-Za-z0-9_.-]+)>")
TARGET_DEFINITION = re.compile(r"add_(?:library|executable)\(\s*([A-Za-z0-9_.-]+)")
NAME = re.compile(r"[A-Za-z0-9_.-]+")
TICKED = re.compile(r"`([^`]+)`")
EVERY_FOLDER = "*"


class TableError(Exception):
    pass


def read_table(tree):
    """The rows as {folder: set of what it may use}, from the first table with Folder and Uses."""
    try:
        lines = (tree / TABLE).read_text(encoding="utf-8").splitlines()
    except OSError as error:
        raise TableError(f"{TABLE}: {error.strerror}") from error
    rows = {}
    columns = None
    for line in lines:
        if not line.startswith("|"):
            if columns is not None:
                break
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if columns is None:
            if "Folder" in cells and "Uses" in cells:
                columns = (cells.index("Folder"), cells.index("Uses"))
            continue
        if all(set(cell) <= set("-: ") for cell in cells) or len(cells) <= max(columns):
            continue
        uses = set(TICKED.findall(cells[columns[1]]))
        for folder in TICKED.findall(cells[columns[0]]):
            if folder.endswith("/"):
                rows[folder] = uses
    if not rows:
        raise TableError(f"{TABLE}: no table with the columns Folder and Uses, or no folder in it")
    return rows


def folder_of(path, rows):
    """The longest folder of the table that `path` (relative, with "/") lies in, or None."""
    holders = [folder for folder in rows if path.startswith(folder)]
    return max(holders, key=len, default=None)


def may_include(folder, target, rows):
    uses = rows[folder]
    if EVERY_FOLDER in uses or folder_of(target, rows) == folder:
        return True
    return any(target == use or (use.endswith("/") and target.startswith(use)) for use in uses)


def may_link(folder, name, owner, rows):
    """Whether `folder` may link target `name`, defined in the folder `owner`."""
    uses = rows[folder]
    if name in uses or EVERY_FOLDER in uses or folder_of(owner, rows) == folder:
        return True
    return any(use.endswith("/") and owner.startswith(use) for use in uses)


def sources(tree):
    """(relative path, path) of every source and CMakeLists.txt that a row may describe."""
    for path in sorted(tree.rglob("*")):
        relative = path.relative_to(tree)
        top = relative.parts[0]
        if (top in SKIPPED_TOP or top.startswith((".", "build")) or "__pycache__" in relative.parts
                or not path.is_file()):
            continue
        if path.suffix in SOURCE_SUFFIXES or path.name == "CMakeLists.txt":
            yield relative.as_posix(), path


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def link_faults(relative, text, folder, targets, rows):
    links = [(call.start(), name) for call in LINKS.finditer(text)
             for name in NAME.findall(call.group(1))[1:]]
    links += [(found.start(), found.group(1)) for found in OBJECTS.finditer(text)]
    for offset, name in links:
        owner = targets.get(name)
        if owner is not None and not may_link(folder, name, owner, rows):
            yield (f"{relative}:{line_of(text, offset)}: links {name} ({owner}), which the row "
                   f"of {folder} does not name")


def include_faults(relative, text, folder, rows):
    for include in INCLUDE.finditer(text):
        target = include.group(1)
        if "/" not in target:  # beside the including file
            target = (pathlib.PurePosixPath(relative).parent / target).as_posix()
        if not may_include(folder, target, rows):
            yield (f'{relative}:{line_of(text, include.start())}: #include "{include.group(1)}", '
                   f"which the row of {folder} does not name")


def faults(tree):
    rows = read_table(tree)
    files = [(relative, path.read_text(encoding="utf-8", errors="replace"))
             for relative, path in sources(tree)]
    targets = {}
    for relative, text in files:
        if relative.endswith("CMakeLists.txt"):
            for name in TARGET_DEFINITION.findall(text):
                targets[name] = relative[: -len("CMakeLists.txt")]
    for relative, text in files:
        folder = folder_of(relative, rows)
        if folder is None:
            if relative != "CMakeLists.txt":  # the tree's own, which adds the folders
                yield f"{relative}: its folder has no row in the layer table"
        elif relative.endswith("CMakeLists.txt"):
            yield from link_faults(relative, text, folder, targets, rows)
        else:
            yield from include_faults(relative, text, folder, rows)


def main():
    tree = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    try:
        found = list(faults(tree.resolve()))
    except TableError as error:
        print(error, file=sys.stderr)
        return 1
    for fault in found:
        print(fault, file=sys.stderr)
    if found:
        print(f"{len(found)} uses that {TABLE} does not allow", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
