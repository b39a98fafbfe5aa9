#!/usr/bin/env python3
"""The callback census check on a small tree made here: each case is a source file and the census
rows beside it, and the sites the check must report as unlisted and the rows it must report as
answering no site any more."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # the source tree stays as it is
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checkCallbacks  # noqa: E402

SOURCE = """
void Thing::poke()
{
   // Con::executeArgs(this, 1, "onCommented") is no site.
   Con::executeArgs(this, 2, "onPoke", text);
   if (isMethod("onPoke"))
      callbackIfDefined(mOpen ? "onOpened" : "onClosed");
   Con::evaluate(mConsoleCommand, false);
   Con::executeFunctionArgs(1,
                            "onGlobal");
   static const char* kTable[] = {"onTabled"};
   Con::printf("usage: obj.isMethod(name)");
}
"""

ROWS = ["onPoke", "onOpened", "onClosed", "mConsoleCommand", "onGlobal", "onTabled"]

CASES = [
    # (what, the keys the census lists for the file, unlisted sites, rows answering nothing)
    ("every site listed", ROWS, [], []),
    ("a site left out, and one from a choice", [k for k in ROWS if k not in ("onGlobal", "onClosed")],
     ["onClosed", "onGlobal"], []),
    ("a row whose site went", ROWS + ["onGone"], [], ["onGone"]),
]


class CallbackCensusCheckTest(unittest.TestCase):
    def test_cases(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "engine", "thing"))
            os.makedirs(os.path.join(root, "docs"))
            with open(os.path.join(root, "engine", "thing", "thing.cpp"), "w") as out:
                out.write(SOURCE)
            for what, keys, unlisted, stale in CASES:
                with self.subTest(what):
                    with open(os.path.join(root, "docs", "callbacks.md"), "w") as out:
                        out.write("| File | Callback |\n|---|---|\n")
                        for key in keys:
                            out.write("| `engine/thing/thing.cpp` | `%s` | the thing | nothing | safe |\n" % key)
                    problems = checkCallbacks.check(root)
                    self.assertEqual(sorted(p.split("`")[1] for p in problems if "does not list" in p), sorted(unlisted),
                                     "\n".join(problems))
                    self.assertEqual([p.split("`")[1] for p in problems if "no longer raises" in p], stale,
                                     "\n".join(problems))


if __name__ == "__main__":
    unittest.main()
