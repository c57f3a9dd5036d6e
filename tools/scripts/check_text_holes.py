#!/usr/bin/env python3
"""Fails when a text is formatted with fewer arguments than its holes ask for.

A text such as "{2:#,##0} / {1:#,##0}" needs three arguments; given two, the game throws as it draws it. Each call that
names its text by a literal key and gives the arguments right there is checked against the row of that key in every
language: GetLocalStr("KEY", flag, a, b) and Format(GetLocalStr("KEY"), a, b), with or without ClientUtil::.
"""
import csv
import re
import sys
from pathlib import Path

HOLE = re.compile(r"\{(\d+)(?:,[-\d]+)?(?::[^{}]*)?\}")
CALL = re.compile(r'(?:ClientUtil::)?GetLocalStr\("([A-Za-z0-9_]+)"')
FORMAT = re.compile(r'\bFormat\(\s*(?:ClientUtil::)?GetLocalStr\("([A-Za-z0-9_]+)"(?:,\s*(?:false|true))?\)')


def holes_needed(text):
    """The number of arguments the text asks for: one past its highest hole."""
    text = text.replace("{{", "").replace("}}", "")
    return max((int(index) + 1 for index in HOLE.findall(text)), default=0)


def arguments_after(source, start):
    """The top-level arguments of the call whose "(" stands just before `start`, up to its ")"."""
    depth, quoted, escaped = 0, None, False
    arguments, current = [], ""
    for index in range(start, len(source)):
        char = source[index]
        if quoted:
            escaped = char == "\\" and not escaped
            if char == quoted and not escaped:
                quoted = None
            current += char
            continue
        if char in "\"'":
            quoted = char
        elif char in "([{":
            depth += 1
        elif char in ")]}":
            if depth == 0:
                arguments.append(current.strip())
                return [argument for argument in arguments if argument]
            depth -= 1
        elif char == "," and depth == 0:
            arguments.append(current.strip())
            current = ""
            continue
        current += char
    return None


def calls_in(source):
    """(key, arguments given, line) for every checked call of the file."""
    for match in FORMAT.finditer(source):
        given = arguments_after(source, match.end())
        if given is not None and given and given[0] == "":
            given = given[1:]
        if given is not None:
            yield match.group(1), len(given), source.count("\n", 0, match.start()) + 1
    for match in CALL.finditer(source):
        rest = arguments_after(source, match.end())
        # With no arguments past the flag the text is not formatted here: Format(...) above checks the wrapped form.
        if rest is None or len(rest) < 2:
            continue
        yield match.group(1), len(rest) - 1, source.count("\n", 0, match.start()) + 1


def texts():
    """Every language's rows, by key: (file, text)."""
    rows = {}
    for table in sorted(Path("content/text").rglob("*.csv")):
        with table.open(newline="", encoding="utf-8") as opened:
            for row in csv.reader(opened):
                if len(row) >= 2 and row[0] != "KEY":
                    rows.setdefault(row[0], []).append((table, row[1]))
    return rows


def main():
    rows = texts()
    faults = []
    for source in sorted(Path("src").rglob("*.cpp")):
        code = source.read_text()
        for key, given, line in calls_in(code):
            for table, text in rows.get(key, []):
                if (needed := holes_needed(text)) > given:
                    faults.append(f"{source}:{line}: {key} has {needed} holes in {table}, the call gives {given}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
