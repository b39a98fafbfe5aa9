#!/usr/bin/env python3
"""Checks that the names a document of docs/ points at still exist.

    checkDocs.py [--root ROOT] DOCUMENT...

Every name in backticks is looked at. A path (it holds a "/" or ends in a source or document
suffix) must name a file or folder of the tree: from the root, or as the end of a path in it
(a document names `game/level.cs` of the demo, or a file by its name where its folder is clear);
a "*" in it must match something, and "name.*" some file of that name. Paths of the system
(absolute, or in the home folder) are left alone. A `Class::member` must be
a member the sources declare or define: "Class::member" written in a source, or "member"
inside the body of "class Class", "struct Class" or "namespace Class". Names in the code's own
spelling but outside the engine (`std::...`, script names with "$" or "%", console calls like
`a::b()` with text in the parentheses) are left alone. Prints each name that is gone with its
document and line; exit status 1 when there is one, 2 when a document cannot be read.
"""

import argparse
import os
import re
import sys

TICKED = re.compile(r"`([^`\n]+)`")
SUFFIXES = (".h", ".cpp", ".hpp", ".inl", ".cs", ".md", ".py", ".sh", ".txt", ".cmake", ".gui", ".xml",
            ".cpp.in", ".h.in", ".json", ".dso")
MEMBER = re.compile(r"^(~?[A-Za-z_]\w*(?:::[A-Za-z_~]\w*)+)(\(\))?$")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".inl")
# Namespaces of the libraries and the language rather than of the engine.
FOREIGN = ("std::", "testing::", "gtest::", "ctest::")


def looksLikePath(text):
    # Commands, script variables, placeholders (`tests/<folder>/`), bare suffixes, and the build
    # trees (made by building, not part of the source tree) are no paths to check.
    if " " in text or text.startswith(("-", "$", "%", "http", "build")) or any(c in text for c in "=(<"):
        return False
    if text.startswith(".") and "/" not in text:
        return False
    return "/" in text or text.endswith(SUFFIXES) or text.endswith(".*")


class Tree:
    """Every file and folder of the source tree, relative to its root (build trees left out)."""

    def __init__(self, root):
        self.paths = []
        for folder, subfolders, files in os.walk(root):
            relative = os.path.relpath(folder, root).replace(os.sep, "/")
            if relative == ".":
                subfolders[:] = [s for s in subfolders if s != ".git" and not s.startswith("build")]
                relative = ""
            else:
                self.paths.append(relative)
            self.paths.extend((relative + "/" if relative else "") + name for name in files)
        # Every path and every end of one after a "/": a name is found by one look-up.
        self.ends = set()
        for path in self.paths:
            parts = path.split("/")
            self.ends.update("/".join(parts[i:]) for i in range(len(parts)))

    def exists(self, text):
        text = text.rstrip("/")
        if text.startswith(("/", "~")):
            return True
        if not any(c in text for c in "*?"):
            return text in self.ends
        pattern = re.compile("(^|/)" + re.escape(text).replace("\\*", "[^/]*").replace("\\?", "[^/]") + "$")
        return any(pattern.search(path) for path in self.paths)


class Sources:
    """The engine's and tests' sources, read once, for member look-ups."""

    def __init__(self, root):
        self.texts = []
        for top in ("engine", "tests"):
            for folder, _, files in os.walk(os.path.join(root, top)):
                for name in files:
                    if name.endswith(SOURCE_SUFFIXES):
                        with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as text:
                            self.texts.append(text.read())
        self.whole = "\n".join(self.texts)
        self.cache = {}
        self.bodyIndex = None

    def hasMember(self, scope, member):
        key = (scope, member)
        if key not in self.cache:
            word = re.compile(r"\b" + re.escape(member) + r"\b")
            owner = scope.rsplit("::", 1)[-1]
            self.cache[key] = (scope + "::" + member) in self.whole or \
                any(word.search(body) for body in self.bodies().get(owner, ()))
        return self.cache[key]

    def bodies(self):
        """{name: [body text]} of every class, struct, enum and namespace the sources open."""
        if self.bodyIndex is None:
            self.bodyIndex = {}
            opener = re.compile(r"\b(?:class|struct|namespace|enum(?:\s+class)?)\s+(?:\w+\s+)?(\w+)\b[^;{}()]*\{")
            for text in self.texts:
                for match in opener.finditer(text):
                    self.bodyIndex.setdefault(match.group(1), []).append(bodyAt(text, match.end() - 1))
        return self.bodyIndex


def bodyAt(text, brace):
    """The text between the brace at index brace and its partner."""
    depth = 0
    for index in range(brace, len(text)):
        if text[index] == "{":
            depth += 1
        elif text[index] == "}":
            depth -= 1
            if depth == 0:
                return text[brace:index]
    return text[brace:]


def check(root, documents):
    sources = None
    tree = Tree(root)
    problems = []
    for document in documents:
        with open(document, encoding="utf-8") as text:
            lines = text.read().split("\n")
        inCode = False
        for number, line in enumerate(lines, 1):
            if line.startswith("```"):
                inCode = not inCode
                continue
            if inCode:
                continue
            for name in TICKED.findall(line):
                name = name.strip()
                where = f"{os.path.relpath(document, root)}:{number}"
                if looksLikePath(name):
                    for part in name.split(", "):
                        if not tree.exists(part):
                            problems.append(f"{where}: `{part}` names no file or folder")
                    continue
                member = MEMBER.match(name)
                if not member or name.startswith(FOREIGN):
                    continue
                qualified = member.group(1)
                scope, _, last = qualified.rpartition("::")
                if sources is None:
                    sources = Sources(root)
                if not sources.hasMember(scope, last):
                    problems.append(f"{where}: `{name}` is no member the sources declare")
    return problems


def main(arguments):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("documents", nargs="+")
    options = parser.parse_args(arguments)
    try:
        problems = check(options.root, [os.path.join(options.root, d) for d in options.documents])
    except OSError as error:
        print(f"checkDocs: {error}", file=sys.stderr)
        return 2
    for problem in problems:
        print(problem)
    if problems:
        print(f"checkDocs: {len(problems)} name(s) gone")
        return 1
    print("checkDocs: every path and member named exists")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
