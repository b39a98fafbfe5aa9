#!/usr/bin/env python3
"""Checks the engine's compiled code against the layer order of tests/tools/layers.txt.

    checkLinkLayers.py [--layers FILE] [--known FILE] [--print] ROOT OBJECTS_LIST

The include check sees what a file names; this one sees what its code calls and reads. Out of the
engine's objects (OBJECTS_LIST names them, one path a line) it takes every use of a function or a
variable that one file under ROOT/engine/ defines and another uses: the user's layer must be at or
above the definer's. An upward use that is known, and waits for its mend, is a row of the known
list (FILE, by default linkLayersKnown.txt beside this script). The check fails on an upward use
the list does not hold, and on a row whose use has gone, so that the list only shrinks.

--print writes the list as the objects have it now, for regenerating the file after merging:
    checkLinkLayers.py --print ROOT OBJECTS_LIST > tests/tools/linkLayersKnown.txt

Exit status 0 when the objects keep to the list, 1 when they do not (or cannot be checked: an
object without line tables, or with functions sharing a section), 2 when a file cannot be read.
"""

import argparse
import os
import re
import subprocess
import sys
from concurrent.futures import ProcessPoolExecutor

sys.dont_write_bytecode = True  # the source tree stays as it is
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checkLayers  # noqa: E402
import objectUses  # noqa: E402

HEADER = """\
# The upward uses between the engine's files that wait for their mend: a file's code calls or reads
# a function or variable of a file in a layer above its own (tests/tools/layers.txt). The ctest
# test tools/linkLayers (tests/tools/checkLinkLayers.py) fails on an upward use that is not here and
# on a row here whose use has gone, so this list only shrinks. A lower layer reaches a higher one
# through a hook the higher one installs (docs/architecture.md names them), never by name.
#
# user file<TAB>defining file<TAB>symbol, paths relative to engine/. After merging, regenerate it:
#   python3 tests/tools/checkLinkLayers.py --print . build/linkLayersObjects.txt > tests/tools/linkLayersKnown.txt
"""


def readKnown(path):
    """The rows of the known list as a set of (user, definer, symbol); comments and blank lines skipped."""
    rows = set()
    problems = []
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 3:
                problems.append(f"{path}:{number}: a row is user<TAB>definer<TAB>symbol")
                continue
            rows.add(tuple(fields))
    return rows, problems


def demangled(names):
    """{mangled: readable} through binutils' c++filt, one call for all."""
    names = sorted(names)
    if not names:
        return {}
    output = subprocess.run(["c++filt"], input="\n".join(names) + "\n", capture_output=True, text=True,
                            check=True).stdout.splitlines()
    return dict(zip(names, output)) if len(output) == len(names) else {name: name for name in names}


def _objectUses(path):
    found = objectUses.ObjectUses(path)
    return found.definitions, found.uses, (found.linesRead, found.sharedSections)


def upwardUses(root, layersPath, objects, jobs=None):
    """(rows, problems): every upward use as (user, definer, readable symbol), paths relative to
    engine/; problems are files in no layer and objects that could not be read."""
    engine = os.path.join(root, "engine")
    layers = checkLayers.LayerList(layersPath)
    problems = list(layers.errors)
    jobs = jobs or min(4, os.cpu_count() or 1)
    if jobs == 1 or len(objects) == 1:
        results = [_objectUses(path) for path in objects]
    else:
        with ProcessPoolExecutor(max_workers=jobs) as pool:
            results = list(pool.map(_objectUses, objects, chunksize=1))
    for path, (_, _, (linesRead, sharedSections)) in zip(objects, results):
        if not linesRead:
            problems.append(f"{path}: no line tables: the engine's objects must be compiled with -g1 or -g")
        if sharedSections:
            problems.append(f"{path}: functions share the section {sharedSections[0]}, so calls between them "
                            f"leave no trace: the engine's objects must be compiled with -ffunction-sections")
    definitions = {}
    for found, _, _ in results:
        for name, where in found.items():
            definitions.setdefault(name, where)

    layerCache = {}

    def placed(path):
        """(relative path, layer index) of a file under engine/, None for any other file. An
        object the compiler cache made for another checkout names that checkout's files, so a
        file is known by its path below engine/, wherever the tree was."""
        if path not in layerCache:
            marker = path.rfind("/engine/")
            relative = path[marker + len("/engine/"):] if marker >= 0 else None
            if relative is None or not os.path.isfile(os.path.join(engine, relative)):
                layerCache[path] = None
            else:
                layer = layers.layerOf(relative)
                if layer is None:
                    problems.append(f"engine/{relative}: file in no layer: place its folder in {layersPath}")
                layerCache[path] = (relative, layer[0]) if layer else None
        return layerCache[path]

    upward = []
    placedUses = 0
    for _, uses, _ in results:
        for use in uses:
            definer = use.definer or definitions.get(use.symbol)
            if not definer or definer == use.user:
                continue
            userPlace, definerPlace = placed(use.user), placed(definer)
            if not userPlace or not definerPlace:
                continue
            placedUses += 1
            if userPlace[1] >= definerPlace[1]:
                continue
            # The line table may give a call the line of an argument's inlined code (a point's copy,
            # say): the use is upward only when the function whose code holds it is below too.
            functionPlace = use.functionFile and not staticSetUp(use.function) and placed(use.functionFile)
            if functionPlace and functionPlace[1] >= definerPlace[1]:
                continue
            upward.append((userPlace, definerPlace[0], use))
    if not placedUses and not problems:
        # Objects of another source tree, or none of the engine's: a check of nothing passes.
        problems.append(f"no use between two files of {engine} found in the {len(objects)} object(s)")
    readable = demangled({use.symbol for _, _, use in upward})
    declarations = Declarations(engine, layers) if upward else None
    rows = set()
    for userPlace, definer, use in upward:
        symbol = readable[use.symbol]
        if isAllocation(symbol) or not declarations.nameable(symbol, use.local, *userPlace):
            continue
        rows.add((userPlace[0], definer, symbol))
    return rows, problems


def staticSetUp(function):
    """Whether a function is the one a batch's object runs before main: it holds the static
    set-up of all its files, so its own file says nothing."""
    return bool(function) and function.startswith(("_GLOBAL__sub_I_", "_Z41__static_initialization_and_destruction"))


def isAllocation(symbol):
    """The global operator new and delete: the engine's heap replaces them, and every file that
    allocates calls them by the language's rules, not by a name any layer could hook."""
    return symbol.startswith(("operator new(", "operator delete(", "operator new[](", "operator delete[]("))


CLASS = re.compile(r"\b(?:class|struct|union)\s+(?:alignas\s*\([^)]*\)\s*)?(\w+)\s*(?:final\s*)?(?::(?!:)[^;{]*)?\{")
WORD = re.compile(r"\b[A-Za-z_]\w*\b")


class Declarations:
    """What each layer's files can name: the lowest layer of a header that defines each class
    (None for a class only a .cpp file defines: that file's own) and that mentions each word, and
    each file's own words; from the sources with their comments blanked out."""

    def __init__(self, engine, layers):
        self.classes, self.words, self.fileWords = {}, {}, {}
        self.engine = engine
        for folder, _, files in os.walk(engine):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, engine).replace(os.sep, "/")
                layer = layers.layerOf(relative)
                text = "\n".join(line for _, line in checkLayers.sourceLines(path))
                header = layer[0] if layer and name.endswith(".h") else None
                for match in CLASS.finditer(text):
                    known = self.classes.get(match.group(1), "unset")
                    if known == "unset" or known is None:
                        self.classes[match.group(1)] = header
                    elif header is not None:
                        self.classes[match.group(1)] = min(known, header)
                words = set(WORD.findall(text))
                self.fileWords[relative] = words
                if header is not None:
                    for word in words:
                        self.words[word] = min(self.words.get(word, header), header)

    def nameable(self, symbol, local, user, userLayer):
        """Whether the user's own source could name the symbol. Compiled code also uses what a
        file never names: a lower layer's template, made for a class of a higher layer, calls that
        class's members; a virtual call that the compiler guessed calls the likely override
        directly; a function handed to a template is called from its code; and the line tables
        give some instructions the line of code inlined beside them. A file names only the
        members of classes whose definitions it can include (its layer or below), a free function
        or variable that it or a header it can include mentions, and no other file's own
        (internal) functions."""
        if local:
            return False
        head = symbol.replace("(anonymous namespace)", "anonymous").split("(", 1)[0]
        parts = _topLevel(head, "::")
        owner = parts[-2].split("<", 1)[0].split(" ")[-1] if len(parts) > 1 else None
        if owner in self.classes:
            layer = self.classes[owner]
            return layer is not None and layer <= userLayer
        word = parts[-1].split("<", 1)[0].split(" ")[-1]
        if word in self.fileWords.get(user, ()):
            return True
        return self.words.get(word, userLayer + 1) <= userLayer


def _topLevel(name, separator):
    """The parts of a readable name split at separator outside template arguments."""
    depth, parts, start = 0, [], 0
    for i, char in enumerate(name):
        if char == "<":
            depth += 1
        elif char == ">":
            depth -= 1
        elif depth == 0 and name.startswith(separator, i) and i >= start:
            parts.append(name[start:i])
            start = i + len(separator)
    parts.append(name[start:])
    return parts


def check(root, layersPath, knownPath, objects, jobs=None):
    """(problems, rows now): a message per upward use off the list and per row whose use has gone."""
    rows, problems = upwardUses(root, layersPath, objects, jobs)
    known, listProblems = readKnown(knownPath)
    problems += listProblems
    for user, definer, symbol in sorted(rows - known):
        problems.append(f"engine/{user}: uses {symbol} of engine/{definer}, a layer above its own: reach it "
                        f"through a hook the higher layer installs (or move the code to its layer)")
    for user, definer, symbol in sorted(known - rows):
        problems.append(f"engine/{user}: no longer uses {symbol} of engine/{definer}: remove its row from {knownPath}")
    return problems, rows


def formatList(rows):
    return HEADER + "".join(f"{user}\t{definer}\t{symbol}\n" for user, definer, symbol in sorted(rows))


def main(arguments):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("root")
    parser.add_argument("objects", help="a file naming the engine's object files, one a line")
    parser.add_argument("--layers", default=os.path.join(here, "layers.txt"))
    parser.add_argument("--known", default=os.path.join(here, "linkLayersKnown.txt"))
    parser.add_argument("--print", action="store_true", help="write the known list as the objects have it now")
    options = parser.parse_args(arguments)
    try:
        with open(options.objects, encoding="utf-8") as text:
            objects = [line.strip() for line in text if line.strip()]
        if not objects:
            print(f"checkLinkLayers: {options.objects} names no object", file=sys.stderr)
            return 2
        if options.print:
            rows, problems = upwardUses(options.root, options.layers, objects)
            sys.stdout.write(formatList(rows))
            for problem in problems:
                print(problem, file=sys.stderr)
            return 1 if problems else 0
        problems, rows = check(options.root, options.layers, options.known, objects)
    except (OSError, objectUses.ObjectFormatError, subprocess.CalledProcessError) as error:
        print(f"checkLinkLayers: {error}", file=sys.stderr)
        return 2
    for problem in problems:
        print(problem)
    pairs = len({(user, definer) for user, definer, _ in rows})
    if problems:
        print(f"checkLinkLayers: {len(problems)} problem(s); {len(rows)} upward uses over {pairs} file pairs now")
        return 1
    print(f"checkLinkLayers: every use between the engine's files keeps to the layer order or the known list "
          f"({len(rows)} known upward uses over {pairs} file pairs)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
