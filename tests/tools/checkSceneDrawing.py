#!/usr/bin/env python3
"""Checks that the 2D scene draws only through the drawing library.

    checkSceneDrawing.py [ROOT]

ROOT is the source tree (the folder that holds engine/). Every source file under engine/scene/ is
read with its comments and strings left out; a file that includes gl/platformGL.h, calls an OpenGL function (gl followed by
a capital) or names an OpenGL constant (GL_...) is named with its line. The 3D-shape renderer is
the one exception: it hands over to the shape library, which draws its meshes itself. Before the
tree, the checker runs its own cases. Exit status 0 when the scene obeys, 1 when it does not.
"""

import os
import re
import sys

GL_USE = re.compile(r'#\s*include\s*"gl/platformGL\.h"|\bgl[A-Z]\w*\s*\(|\bGL_[A-Z0-9_]+')
SOURCE_SUFFIXES = (".cpp", ".h")
# The renderer of 3D shapes sets up their projection with the drawing library and lets the shape
# library draw; it alone speaks to OpenGL.
EXCEPTION = re.compile(r"(?i)shape3drender\.cpp$")


def code_only(text):
    """The text with comments and the insides of string and character literals blanked out,
    lines kept (an include's file name is kept: it is what the check reads)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            line_start = text.rfind("\n", 0, i) + 1
            if c == '"' and re.match(r"\s*#\s*include\s*$", text[line_start:i]):
                j = text.find('"', i + 1)
                out.append(text[i:j + 1])
                i = j + 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def findings(name, text):
    """(line, what) for each use of OpenGL in a file's text."""
    if EXCEPTION.search(name):
        return []
    found = []
    for number, line in enumerate(code_only(text).split("\n"), 1):
        for match in GL_USE.finditer(line):
            found.append((number, match.group(0).strip()))
    return found


def self_check():
    cases = [
        ("a.cpp", '#include "gl/platformGL.h"\n', 1),
        ("a.cpp", "void f() { glBegin(GL_LINES); }\n", 2),
        ("a.cpp", "void f() { dglSceneBegin(DglSceneMode::Lines); }\n", 0),
        ("a.cpp", "// glBegin(GL_QUADS) in a comment\n/* glEnd(); */\n", 0),
        ("a.cpp", 'const char* s = "glColor4f(GL_ONE)";\n', 0),
        ("a.cpp", "x = glyph(1); y = mGLName;\n", 0),
        ("kinds/z2dShape3DRender.cpp", "glEnable(GL_DEPTH_TEST);\n", 0),
        ("kinds/shape3DRender.cpp", "glEnable(GL_DEPTH_TEST);\n", 0),
        ("kinds/shape3D.cpp", "glEnable(GL_DEPTH_TEST);\n", 2),
    ]
    failed = 0
    for name, text, expected in cases:
        got = len(findings(name, text))
        if got != expected:
            print(f"checker case {name!r} {text!r}: {got} findings, expected {expected}")
            failed += 1
    return failed == 0


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    if not self_check():
        return 1
    folders = [os.path.join(root, "engine", "scene")]
    if not os.path.isdir(folders[0]):
        print("no scene folder:", folders[0])
        return 1
    bad = 0
    files = 0
    for folder in folders:
        for directory, _, names in os.walk(folder):
            for name in sorted(names):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                files += 1
                with open(path, encoding="utf-8", errors="replace") as handle:
                    text = handle.read()
                for number, what in findings(os.path.relpath(path, root), text):
                    print(f"{os.path.relpath(path, root)}:{number}: OpenGL outside the drawing library: {what}")
                    bad += 1
    if files == 0:
        print("no scene sources found")
        return 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
