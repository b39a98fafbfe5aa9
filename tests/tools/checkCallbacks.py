#!/usr/bin/env python3
"""Checks that docs/callbacks.md lists every place where native code raises a script callback.

    checkCallbacks.py [--list] [ROOT]

ROOT is the source tree (the folder that holds engine/ and docs/; by default the one above this
script's folder). The scan finds, in engine/'s C++ files, the calls that run script
(Con::execute, Con::executeArgs, Con::executeFunction, Con::executeFunctionArgs, Con::evaluate,
Con::evaluateFormatted), the `isMethod` guards, the callback helpers (GuiControl's
callbackIfDefined and the per-class helpers below) and the callback names that tables hold
(a quoted "onSomething" outside any of those calls). Each site is keyed by its file and its
callback: the quoted name the call raises, or, where the name is not written at the call, the
call's argument text. Line numbers play no part, so edits elsewhere in a file never break the
census. Fails naming every site the census does not list and every census row no site answers
any more; --list prints the sites found instead (the census's first two columns). Exit status 0
when the census is complete, 1 when not, 2 when it cannot be read.
"""

import argparse
import os
import re
import sys

sys.dont_write_bytecode = True  # the source tree stays as it is
from sourceText import strip_comments  # noqa: E402

CENSUS = os.path.join("docs", "callbacks.md")

# The calls that run script, with the index of the argument that names the callback (None: the
# name is not an argument of its own; the call's argument text keys the site).
RAISERS = [
    ("Con::executeArgs", 2),
    ("Con::execute", None),
    ("Con::executeFunctionArgs", 1),
    ("Con::executeFunction", None),
    ("Con::evaluate", 0),
    ("Con::evaluateFormatted", 0),
    ("isMethod", 0),
    ("callbackIfDefined", 0),
]

# Helpers a class raises its callbacks through: (function name, files it is called in, index of
# the callback's argument). A call whose arguments declare types is the helper's own declaration.
HELPERS = [
    ("callback", r"gui/editor/guiEditCtrl\w*\.(cpp|h)$", 0),
    ("callback", r"gui/editor/guiMenuBar\.(cpp|h)$", 0),
    ("raiseForItem", r"gui/controls/guiTreeView\w*\.(cpp|h)$", 0),
    ("raise", r"gui/controls/guiListBoxCtrl\.(cpp|h)$", 0),
    ("raise", r"scene/kinds/trigger\.(cpp|h)$", 0),
    ("raise", r"util/undo\.(cpp|h)$", 0),
    ("sendMouseEvent", r"gui/controls/guiMouseEventCtrl\.(cpp|h)$", 0),
    ("onMouseEvent", r"scene/", 0),
    ("raiseWindowMouseEvent", r"scene/window/", 0),
    ("dispatchObjectMouseEvent", r"scene/window/", 0),
    ("sendDragEvent", r"gui/containers/guiDragAndDropControl\.(cpp|h)$", 1),
    ("notify", r"gui/utility/guiScriptNotifyCtrl\.(cpp|h)$", 1),
    ("callIfDefined", r"sim/scriptObject\.(cpp|h)$", 1),
    ("callWithConnectArgs", r"net/gameConnection\.(cpp|h)$", 0),
]

# The files that define the raising calls themselves.
DEFINING_FILES = {"script/consoleRuntime.cpp", "console/console.h"}

CALLBACK_NAME = re.compile(r'"(on[A-Z]\w*)"')
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')
COMMENT = re.compile(r"//.*$")
SOURCE_SUFFIXES = (".h", ".cpp", ".inl")
DECLARATION = re.compile(r"\b(const\s+char\s*\*|S32|U32|bool|GuiControl\s*\*|SimObject\s*\*|std::)\s*\w*\s*[,)=]?")


def call_arguments(text, open_paren):
    """The top-level argument texts of the call whose '(' is at open_paren, and where it ends."""
    depth = 0
    args = []
    current = []
    i = open_paren
    in_string = False
    while i < len(text):
        c = text[i]
        if in_string:
            current.append(c)
            if c == "\\":
                current.append(text[i + 1])
                i += 2
                continue
            if c == '"':
                in_string = False
        elif c == '"':
            in_string = True
            current.append(c)
        elif c in "([{":
            depth += 1
            if depth > 1:
                current.append(c)
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append("".join(current).strip())
                return args, i + 1
            current.append(c)
        elif c == "," and depth == 1:
            args.append("".join(current).strip())
            current = []
        else:
            current.append(c)
        i += 1
    return None, len(text)


def normalise(text):
    return " ".join(text.split())


def keys_of(args, index, whole):
    """The callback names a call raises: the quoted names of its naming argument (both sides of
    a choice), else that argument's text, else the whole call's argument text."""
    if index is not None and index < len(args):
        names = STRING.findall(args[index])
        if names and all(re.fullmatch(r"[A-Za-z_]\w*", n) for n in names):
            return names
        return [normalise(args[index])]
    return [normalise(whole)]


def scan_file(relative, text):
    """The keys of the raising sites in one file, in order of appearance."""
    text, masked = strip_comments(text)
    found = []
    covered = []  # spans of the calls found, so their quoted names are not counted again

    def add_calls(name, index):
        pattern = re.compile(r"(?<![\w:])" + re.escape(name) + r"\s*\(" if "::" in name
                             else r"(?<![\w])" + re.escape(name) + r"\s*\(")
        for match in pattern.finditer(masked):
            start = match.start()
            # Con::execute also begins Con::executeArgs and friends: the \( after the name rules
            # those out. A member definition (Class::name) or a declaration is no call.
            before = masked[max(0, start - 2):start]
            if "::" not in name and before == "::":
                line_start = masked.rfind("\n", 0, start) + 1
                if not re.search(r"[=(,]|\breturn\b", masked[line_start:start]):
                    continue
            args, end = call_arguments(text, match.end() - 1)
            if args is None:
                continue
            if any(DECLARATION.match(a) for a in args if a):
                continue
            whole = text[match.end() - 1:end]
            covered.append((start, end))
            for key in keys_of(args, index, whole):
                found.append(key)

    for name, index in RAISERS:
        add_calls(name, index)
    for name, files, index in HELPERS:
        if re.search(files, relative):
            add_calls(name, index)
    for match in CALLBACK_NAME.finditer(text):
        if masked[match.start()] != '"':
            continue  # inside a longer quote
        if not any(s <= match.start() < e for s, e in covered):
            found.append(match.group(1))
    ordered = []
    for key in found:
        if key not in ordered:
            ordered.append(key)
    return ordered


def scan(root):
    engine = os.path.join(root, "engine")
    sites = []
    for folder, dirs, files in os.walk(engine):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, engine).replace(os.sep, "/")
            if relative in DEFINING_FILES:
                continue
            with open(path, encoding="utf-8", errors="replace") as source:
                for key in scan_file(relative, source.read()):
                    sites.append(("engine/" + relative, key))
    return sites


ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|\s*`([^`]+)`\s*\|")


def read_census(path):
    rows = []
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            match = ROW.match(line)
            if match:
                rows.append((match.group(1), match.group(2), number))
    return rows


def check(root):
    """The problems of the census against the tree: an empty list when it is complete."""
    sites = scan(root)
    rows = read_census(os.path.join(root, CENSUS))
    problems = []
    listed = {}
    for path, key, number in rows:
        if (path, key) in listed:
            problems.append("%s:%d: %s `%s` is listed twice" % (CENSUS, number, path, key))
        listed[(path, key)] = number
    found = set(sites)
    for path, key in sites:
        if (path, key) not in listed:
            problems.append("%s raises `%s`, which %s does not list: add a row saying what the code touches "
                            "after the call returns, and mend it if that can be freed" % (path, key, CENSUS))
    for (path, key), number in sorted(listed.items(), key=lambda item: item[1]):
        if (path, key) not in found:
            problems.append("%s:%d: %s no longer raises `%s`: drop or correct the row" % (CENSUS, number, path, key))
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", action="store_true", help="print the sites found")
    default_root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("root", nargs="?", default=default_root)
    options = parser.parse_args(argv)
    if options.list:
        for path, key in scan(options.root):
            print("| `%s` | `%s` |" % (path, key))
        return 0
    try:
        problems = check(options.root)
    except OSError as error:
        print("%s: cannot be read: %s" % (CENSUS, error))
        return 2
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
