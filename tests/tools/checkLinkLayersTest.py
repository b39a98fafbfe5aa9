#!/usr/bin/env python3
"""The link-level layer check on small trees compiled here: each case writes a few files under
engine/, compiles them as the engine is (GCC, -O2 -g1, several files batched into one object), and
names the problems the check must report (none for a tree that keeps to the order)."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # the source tree stays as it is
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checkLinkLayers  # noqa: E402

LAYERS = "low\nhigh\n"

# Every case starts from this tree, which keeps to the order: high/ uses low/ only.
TREE = {
    "low/low.h": "#pragma once\nint lowValue(int);\nextern int lowCounter;\n",
    "low/low.cpp": '#include "low/low.h"\nint lowCounter = 2;\n'
                   "int lowValue(int x) { return x * lowCounter + 1; }\n",
    "high/high.h": "#pragma once\nint highValue(int);\nextern int highCounter;\n",
    "high/high.cpp": '#include "high/high.h"\n#include "low/low.h"\nint highCounter = 3;\n'
                     "int highValue(int x) { return lowValue(x) + highCounter; }\n",
}

# The objects: one batch of both files, as a unity build makes, unless a case says otherwise.
BATCHED = [["low/low.cpp", "high/high.cpp"]]
APART = [["low/low.cpp"], ["high/high.cpp"]]

# A call from low/ into high/.
PLANTED_CALL = {"low/low.cpp": TREE["low/low.cpp"] + '#include "high/high.h"\n'
                               "int lowCalls(int x) { return highValue(x); }\n"}

# A call that the compiler cannot inline away, so that the case is about the call itself.
KEPT_CALL = "__attribute__((noinline)) int highValue(int x)"

CASES = [
    # (what, files added or replaced, objects, known rows, problems expected: each is the words of
    # one or more messages, and every message has the words of one of them)
    ("the starting tree keeps to the order", {}, BATCHED, [], []),
    ("the starting tree compiled file by file", {}, APART, [], []),
    ("a planted upward call in another object", PLANTED_CALL, APART, [],
     ["engine/low/low.cpp: uses highValue(int) of engine/high/high.cpp"]),
    ("a planted upward call in the same batch",
     {"low/low.cpp": TREE["low/low.cpp"] + "int highValue(int);\nint lowCalls(int x) { return highValue(x); }\n",
      "high/high.cpp": TREE["high/high.cpp"].replace("int highValue(int x)", KEPT_CALL)},
     BATCHED, [], ["engine/low/low.cpp: uses highValue(int) of engine/high/high.cpp"]),
    ("a planted upward call the compiler inlined",
     {"high/high.cpp": TREE["high/high.cpp"].replace("lowValue(x) +", "lowValue(x) * 3 +"),
      "low/low.cpp": TREE["low/low.cpp"] + "int highValue(int);\nint lowCalls(int x) { return highValue(x) - x; }\n"},
     [["high/high.cpp", "low/low.cpp"]], [], ["engine/low/low.cpp: uses highValue(int) of engine/high/high.cpp"]),
    ("a planted upward read of a variable",
     {"low/low.cpp": TREE["low/low.cpp"] + '#include "high/high.h"\nint lowReads() { return highCounter; }\n'},
     APART, [], ["engine/low/low.cpp: uses highCounter of engine/high/high.cpp"]),
    ("an upward call from a lower header's inline function",
     {"low/low.h": TREE["low/low.h"] + "int highValue(int);\ninline int lowInline(int x) { return highValue(x) * 2; }\n",
      "high/high.cpp": TREE["high/high.cpp"].replace("int highValue(int x)", KEPT_CALL)
      + "int highUses(int x) { return lowInline(x); }\n"},
     BATCHED, [], ["engine/low/low.h: uses highValue(int) of engine/high/high.cpp"]),
    ("a member a lower header declares and a higher file defines",
     {"low/low.h": TREE["low/low.h"] + "struct Low { int slow(); };\n",
      "low/low.cpp": TREE["low/low.cpp"] + "int lowAsks() { Low low; return low.slow(); }\n",
      "high/high.cpp": TREE["high/high.cpp"] + "int Low::slow() { return highCounter; }\n"},
     APART, [], ["engine/low/low.cpp: uses Low::slow() of engine/high/high.cpp"]),
    ("a lower template's instance made for a higher class is not the template's use",
     {"low/tmpl.h": "#pragma once\ntemplate <class T> __attribute__((noinline)) int twice(T& t) { return t.value() * 2; }\n",
      "high/high.h": TREE["high/high.h"] + "struct High { int value(); };\n",
      "high/high.cpp": TREE["high/high.cpp"] + '#include "low/tmpl.h"\nint High::value() { return highCounter; }\n'
                       "int highUses() { High high; return twice(high); }\n"},
     APART, [], []),
    ("a known upward use passes", PLANTED_CALL, APART, [("low/low.cpp", "high/high.cpp", "highValue(int)")], []),
    ("a removed upward use fails until its row goes", {}, BATCHED,
     [("low/low.cpp", "high/high.cpp", "highValue(int)")],
     ["engine/low/low.cpp: no longer uses highValue(int) of engine/high/high.cpp: remove its row"]),
    ("a file in no layer", {"other/thing.cpp": '#include "low/low.h"\nint thing() { return lowValue(1); }\n'},
     [["low/low.cpp", "other/thing.cpp"]], [], ["engine/other/thing.cpp: file in no layer"]),
]


class LinkLayerCheckTest(unittest.TestCase):
    def build(self, folder, changes, objects, flags=("-O2", "-g1", "-ffunction-sections")):
        """Writes the tree with the changes under folder/engine and compiles each object: a batch
        of several files is one generated file that includes them, as a unity build's is."""
        files = dict(TREE)
        files.update(changes)
        engine = os.path.join(folder, "engine")
        for name, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(engine, name)), exist_ok=True)
            with open(os.path.join(engine, name), "w", encoding="utf-8") as out:
                out.write(text)
        layers = os.path.join(folder, "layers.txt")
        with open(layers, "w", encoding="utf-8") as out:
            out.write(LAYERS)
        paths, compiles = [], []
        for number, sources in enumerate(objects):
            batch = os.path.join(folder, f"batch{number}.cxx")
            with open(batch, "w", encoding="utf-8") as out:
                out.writelines(f'#include "{os.path.join(engine, source)}"\n' for source in sources)
            path = os.path.join(folder, f"batch{number}.o")
            compiles.append(subprocess.Popen(["g++", "-std=c++20", *flags, "-I", engine, "-c", batch, "-o", path]))
            paths.append(path)
        for compile in compiles:
            self.assertEqual(compile.wait(), 0, "a fixture does not compile")
        return layers, paths

    def known(self, folder, rows):
        path = os.path.join(folder, "known.txt")
        with open(path, "w", encoding="utf-8") as out:
            out.write(checkLinkLayers.formatList(rows))
        return path

    def test_cases(self):
        for what, changes, objects, rows, expected in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                layers, objectPaths = self.build(folder, changes, objects)
                problems, _ = checkLinkLayers.check(folder, layers, self.known(folder, rows), objectPaths, jobs=1)
                expected = [(words,) if isinstance(words, str) else words for words in expected]

                def matches(problem, words):
                    return all(word in problem for word in words)
                for words in expected:
                    self.assertTrue(any(matches(p, words) for p in problems), f"{words!r} not in {problems}")
                for problem in problems:
                    self.assertTrue(any(matches(problem, words) for words in expected), f"unexpected: {problem}")

    def test_theListItPrintsIsTheOneItPassesWith(self):
        with tempfile.TemporaryDirectory() as folder:
            layers, objects = self.build(folder, {
                "low/low.cpp": TREE["low/low.cpp"] + '#include "high/high.h"\n'
                               "int lowCalls(int x) { return highValue(x) + highCounter; }\n"}, APART)
            listing = os.path.join(folder, "objects.txt")
            with open(listing, "w", encoding="utf-8") as out:
                out.write("\n".join(objects) + "\n")
            printed = subprocess.run([sys.executable, checkLinkLayers.__file__, "--print", "--layers", layers, folder,
                                      listing], capture_output=True, text=True)
            self.assertEqual(printed.returncode, 0, printed.stderr)
            rows = [line for line in printed.stdout.splitlines() if line and not line.startswith("#")]
            self.assertEqual(rows, ["low/low.cpp\thigh/high.cpp\thighCounter",
                                    "low/low.cpp\thigh/high.cpp\thighValue(int)"])
            known = os.path.join(folder, "known.txt")
            with open(known, "w", encoding="utf-8") as out:
                out.write(printed.stdout)
            checked = subprocess.run([sys.executable, checkLinkLayers.__file__, "--layers", layers, "--known", known,
                                      folder, listing], capture_output=True, text=True)
            self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)

    def test_objectsTheCompilerCacheMadeForAnotherCheckout(self):
        # A shared compiler cache hands out objects whose debug information names the checkout
        # they were first compiled in: the files are still known by their place below engine/.
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            layers, objects = self.build(first, PLANTED_CALL, APART)
            shutil.copytree(os.path.join(first, "engine"), os.path.join(second, "engine"))
            problems, _ = checkLinkLayers.check(second, layers, self.known(second, []), objects, jobs=1)
            self.assertEqual(len(problems), 1, problems)
            self.assertIn("engine/low/low.cpp: uses highValue(int) of engine/high/high.cpp", problems[0])

    def test_objectsCompiledWithoutWhatTheCheckNeedsFail(self):
        # Without line tables nothing could be placed, and without a section per function a batch's
        # calls between its files leave no relocation: either way every check would pass.
        for flags, words in [(("-O2", "-ffunction-sections"), "no line tables"),
                             (("-O2", "-g1"), "-ffunction-sections")]:
            with self.subTest(words), tempfile.TemporaryDirectory() as folder:
                layers, objects = self.build(folder, {}, BATCHED, flags=flags)
                problems, _ = checkLinkLayers.check(folder, layers, self.known(folder, []), objects, jobs=1)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(words, problems[0])


if __name__ == "__main__":
    unittest.main(verbosity=2)
