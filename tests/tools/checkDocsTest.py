#!/usr/bin/env python3
"""The document check on a small tree made here: each case is one line of a document and the
names the check must report as gone (none when everything it names exists)."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # the source tree stays as it is
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checkDocs  # noqa: E402

TREE = {
    "engine/sim/simSet.h": "class SimSet : public SimObject\n{\npublic:\n   void pushObject(SimObject*);\n"
                           "   struct Entry { int order; };\n};\n",
    "engine/sim/simSet.cpp": "void SimSet::removeObject(SimObject* object) {}\n",
    "engine/console/console.h": "namespace Con\n{\n   void evaluate(const char* text);\n}\n",
    "demo/game/level.cs": "",
    "tests/tools/layers.txt": "",
}

CASES = [
    # (what, the document's line, the names reported as gone)
    ("paths from the root, from a folder, by their end, with patterns",
     "`engine/sim/simSet.h` `sim/simSet.*` `simSet.cpp` `game/level.cs` `engine/sim/` `tests/tools/layers.txt`", []),
    ("paths that are gone", "`engine/sim/simGone.h` `sim/nothing.*` `level.gui` `engine/gone/`",
     ["engine/sim/simGone.h", "sim/nothing.*", "level.gui", "engine/gone/"]),
    ("members written out, declared in a body, of a namespace, of a nested struct",
     "`SimSet::removeObject` `SimSet::pushObject()` `Con::evaluate` `SimSet::Entry` `Entry::order`", []),
    ("members that are gone, and a member of another class",
     "`SimSet::popObject` `Con::execute` `Entry::pushObject`", ["SimSet::popObject", "Con::execute", "Entry::pushObject"]),
    ("what is no name of the tree is left alone",
     "`std::vector` `$pref::Video::resolution` `/sys/class/drm` `~/.local/share` `tests/<folder>/` `build/` "
     "`a == b` `echo(\"a/b\")` `.cpp`", []),
]


class DocumentCheckTest(unittest.TestCase):
    def test_cases(self):
        with tempfile.TemporaryDirectory() as root:
            for path, text in TREE.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w") as out:
                    out.write(text)
            document = os.path.join(root, "map.md")
            for what, line, gone in CASES:
                with self.subTest(what):
                    with open(document, "w") as out:
                        out.write("# Map\n\n```\n`engine/in/a/code/block.h`\n```\n" + line + "\n")
                    problems = checkDocs.check(root, [document])
                    self.assertEqual([p.split("`")[1] for p in problems], gone, "\n".join(problems))
                    self.assertTrue(all(p.startswith("map.md:6: ") for p in problems), problems)


if __name__ == "__main__":
    unittest.main()
