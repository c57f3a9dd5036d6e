#!/usr/bin/env python3
"""Fails when a scene, template or the theme sets a text size under the game's floor of 14 units.

Every label and button reads at 14 units or more: `fontSize` and `minFontSize` (the size a label may shrink to when
its text does not fit) are both held to it. A screen whose text no longer fits is laid out again, never set smaller.
"""
import re
import sys
from pathlib import Path

FLOOR = 14
SIZE = re.compile(r'\b((?:min)?[fF]ontSize|levelSize)="([^"]*)"')
PARAMETER = re.compile(r"^\{\w+\}$")  # a template's own size, checked where it is given


def faults(path):
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        for name, value in SIZE.findall(line):
            if PARAMETER.match(value):
                continue
            try:
                size = float(value)
            except ValueError:
                yield f"{path}:{number}: {name}=\"{value}\" is not a number"
                continue
            if size < FLOOR:
                yield f"{path}:{number}: {name}=\"{value}\" is under {FLOOR}"


def main():
    assets = Path(sys.argv[1] if len(sys.argv) > 1 else "assets")
    files = sorted(assets.glob("scenes/**/*.xml")) + sorted(assets.glob("templates/**/*.xml")) + [assets / "theme.xml"]
    found = [fault for path in files if path.exists() for fault in faults(path)]
    for fault in found:
        print(fault)
    if not files or not (assets / "theme.xml").exists():
        print(f"no scenes or theme under {assets}")
        return 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
