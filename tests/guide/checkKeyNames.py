#!/usr/bin/env python3
"""Checks that the guide's list of key names is the engine's key-name table, no more, no less.

usage: checkKeyNames.py ENGINE_SOURCE_ROOT GUIDE.md

The table is read from engine/input/actionMapNames.cpp (the key names and the character names a
binding accepts); the list is every name in backticks under the guide's "### Key names" heading,
up to the next heading. A name in one and not the other prints "FAILED:". A table that reads as
(nearly) empty fails too, so a table whose layout changed cannot pass by matching nothing.
"""
import os
import re
import sys

TABLES = ("kKeyNames", "kCharacterNames")
ROW_NAME = re.compile(r'\{\s*"([^"]+)"\s*,')


def tableNames(sourceRoot):
    with open(os.path.join(sourceRoot, "engine", "input", "actionMapNames.cpp"), encoding="utf-8") as f:
        text = f.read()
    names = set()
    for table in TABLES:
        match = re.search(table + r"\[\]\s*=\s*\{(.*?)\n\s*\};", text, re.S)
        if not match:
            raise SystemExit(f"FAILED: the table {table} is not in actionMapNames.cpp")
        names.update(ROW_NAME.findall(match.group(1)))
    return names


def guideNames(guide):
    with open(guide, encoding="utf-8") as f:
        lines = f.read().split("\n")
    try:
        start = lines.index("### Key names") + 1
    except ValueError:
        raise SystemExit("FAILED: the guide has no \"### Key names\" section")
    section = []
    for line in lines[start:]:
        if line.startswith("#"):
            break
        section.append(line)
    return set(re.findall(r"`([^`\s]+)`", "\n".join(section)))


def main():
    table = tableNames(sys.argv[1])
    listed = guideNames(sys.argv[2])
    failures = 0
    if len(table) < 100:
        print(f"FAILED: only {len(table)} names read from the engine's table")
        failures += 1
    for name in sorted(table - listed):
        print(f"FAILED: the engine takes the key name \"{name}\", which the guide does not list")
        failures += 1
    for name in sorted(listed - table):
        print(f"FAILED: the guide lists \"{name}\", which the engine's table does not hold")
        failures += 1
    print(f"{len(listed & table)} key names listed, {failures} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
