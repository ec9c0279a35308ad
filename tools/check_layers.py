#!/usr/bin/env python3
"""Checks the include rule between the source folders.

Each folder of src/ may include headers from itself and from the folders
listed for it in LAYERS, nothing else: an include of any other folder is an
up-edge (a lower room reaching into a higher one) and fails the check. Tests,
benchmarks and fuzz targets follow the folder they test: tests/<folder>/ may
include any folder of its layer (a core test no widget header). Folders below the widget layer must not
include a QtWidgets header either, since velmora-cli links them.

Usage: check_layers.py ROOT [QT_WIDGETS_INCLUDE_DIR]
Exit status 0 when the rule holds, 1 with one line per broken include.
"""

import os
import re
import sys

# The core: what velmora-cli may link (QtCore, QtGui, cairo; no QtWidgets).
CORE = {
    "base": [],
    "symbol": ["base"],
    "content": ["base", "symbol"],
    "style": ["base", "symbol"],
    "png": ["base"],
    "render": ["base", "symbol", "style", "png"],
    "scan": ["base", "symbol", "content", "style", "png", "render"],
    "library": ["base", "symbol", "content", "style"],
    "batch": ["base", "symbol", "content", "style", "png", "render", "scan", "library"],
    "cli": ["base", "symbol", "content", "style", "png", "render", "scan", "library", "batch"],
}
_CORE_BELOW_CLI = [name for name in CORE if name != "cli"]
# The widget layer, on top of the core.
WIDGETS = {
    "kit": ["base"],
    "widgets": _CORE_BELOW_CLI + ["kit"],
    "app": _CORE_BELOW_CLI + ["kit", "widgets"],
}
LAYERS = {**CORE, **WIDGETS}

# Folders outside src/ and the src/ folder whose rule they follow.
EXTRA_TREES = {
    "bench": list(LAYERS),
    "fuzz": _CORE_BELOW_CLI,
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
SOURCE_SUFFIXES = (".h", ".cpp", ".hpp", ".cc")


def widget_headers(include_dir):
    if not include_dir or not os.path.isdir(include_dir):
        return set()
    return {name for name in os.listdir(include_dir) if name.startswith("Q") and "." not in name}


def sources(folder):
    for dirpath, _, files in os.walk(folder):
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(dirpath, name)


def check_file(path, own, allowed, core, root, widgets, problems):
    with open(path, encoding="utf-8", errors="replace") as handle:
        text = handle.read()
    for match in INCLUDE.finditer(text):
        bracket, target = match.group(1), match.group(2)
        line = text.count("\n", 0, match.start()) + 1
        where = f"{os.path.relpath(path, root)}:{line}"
        if bracket == "<":
            name = target.split("/", 1)[-1] if target.startswith("QtWidgets/") else target
            if core and (target.startswith("QtWidgets/") or name in widgets):
                problems.append(f"{where}: {own} is below the widget layer but includes <{target}>")
            continue
        if "/" not in target:
            continue
        folder = target.split("/", 1)[0]
        if folder not in LAYERS:
            continue
        # A test's own helpers ("cli/CliRun.h" in tests/cli) are not src/ headers.
        if not os.path.exists(os.path.join(root, "src", target)):
            continue
        if folder != own and folder not in allowed:
            problems.append(f'{where}: {own} may not include "{target}" ({folder} is not below {own})')


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    root = os.path.abspath(sys.argv[1])
    widgets = widget_headers(sys.argv[2] if len(sys.argv) > 2 else None)
    problems = []
    for own, allowed in LAYERS.items():
        folder = os.path.join(root, "src", own)
        if os.path.isdir(folder):
            for path in sources(folder):
                check_file(path, own, allowed, own in CORE, root, widgets, problems)
        # A test may use any fixture of its layer (samples, starter styles),
        # but a core test links no widgets, so it may include none.
        folder = os.path.join(root, "tests", own)
        if os.path.isdir(folder):
            layer = _CORE_BELOW_CLI if own in CORE else list(LAYERS)
            for path in sources(folder):
                check_file(path, own, layer, own in CORE, root, widgets, problems)
    for tree, allowed in EXTRA_TREES.items():
        folder = os.path.join(root, tree)
        if os.path.isdir(folder):
            for path in sources(folder):
                check_file(path, tree, allowed, False, root, widgets, problems)
    unknown = [name for name in sorted(os.listdir(os.path.join(root, "src")))
               if os.path.isdir(os.path.join(root, "src", name)) and name not in LAYERS]
    for name in unknown:
        problems.append(f"src/{name}: a folder with no place in the layers; add it to tools/check_layers.py")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
