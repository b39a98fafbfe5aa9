#!/usr/bin/env python3
"""The layer check on small trees made here: each case writes a few files under engine/ and a
layer list, and names the problems the check must report (none for a tree that obeys)."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # the source tree stays as it is
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checkLayers  # noqa: E402

LAYERS = """
# bottom
low/types.h
host
low
mid extra/sub   # peers
mid/deep
top
"""

# Every case starts from this tree, which obeys the list above.
TREE = {
    "low/types.h": "#include <cstdint>\n",
    "host/window.cpp": '#include "low/types.h"\n#include <SDL.h>\n#include <X11/Xlib.h>\n',
    "low/a.h": '#include "types.h"\n#include "host/window.h"\n',
    "host/window.h": "",
    "mid/b.cpp": '#include "low/a.h"\n#include "b.h"\n#include "extra/sub/c.h"\n',
    "mid/b.h": "",
    "extra/sub/c.h": '#include "mid/b.h"\n',
    "mid/deep/d.h": '#include "mid/b.h"\n',
    "top/main.cpp": '#include "mid/deep/d.h"\n#include <vector>\n',
}

CASES = [
    # (what, files added or replaced, problems expected as (path:line, words in the message))
    ("the starting tree obeys", {}, []),
    ("an upward include", {"low/a.h": '#include "top/main.h"\n', "top/main.h": ""},
     [("engine/low/a.h:1", "'top' (layer 6")]),
    ("an upward include found beside the includer",
     {"mid/b.cpp": '// first\n#include "deep/d.h"\n'},
     [("engine/mid/b.cpp:2", "'mid/deep' (layer 5")]),
    ("a listed subfolder is a layer of its own", {"mid/deep/d.h": '#include "top/main.h"\n', "top/main.h": ""},
     [("engine/mid/deep/d.h:1", "above its own layer 'mid/deep'")]),
    ("a listed file below its folder's layer", {"low/types.h": '#include "low/a.h"\n'},
     [("engine/low/types.h:1", "'low' (layer 3")]),
    ("includes in comments do not count",
     {"low/a.h": '/* #include "top/main.h"\n#include "top/main.h" */\n// #include "top/main.h"\n'
                 'const char* p = "/*";\n#include "top/main.h"\n', "top/main.h": ""},
     [("engine/low/a.h:5", "'top'")]),
    ("a folder in no layer", {"newthing/e.h": ""}, [("engine/newthing/", "place it")]),
    ("a listed folder that is gone", {"host/window.cpp": None, "host/window.h": None},
     [("layers.txt:4", "does not exist")]),
    ("system headers outside the host layer",
     {"low/a.h": "#include <SDL.h>\n#include <SDL_syswm.h>\n#include <ft2build.h>\n#include <freetype/ftglyph.h>\n"
                 "#include <fontconfig/fontconfig.h>\n#include <GL/gl.h>\n#include <AL/alc.h>\n"
                 "#include <X11/extensions/Xrandr.h>\n#include \"SDL2/SDL.h\"\n#include <ALGO.h>\n"},
     [("engine/low/a.h:1", "of SDL"), ("engine/low/a.h:2", "of SDL"), ("engine/low/a.h:3", "of FreeType"),
      ("engine/low/a.h:4", "of FreeType"), ("engine/low/a.h:5", "of fontconfig"), ("engine/low/a.h:6", "of OpenGL"),
      ("engine/low/a.h:7", "of OpenAL"), ("engine/low/a.h:8", "of X11"), ("engine/low/a.h:9", "of SDL")]),
]


class LayerCheckTest(unittest.TestCase):
    def run_case(self, files):
        with tempfile.TemporaryDirectory() as root:
            tree = dict(TREE)
            tree.update(files)
            for path, text in tree.items():
                if text is None:
                    continue
                full = os.path.join(root, "engine", path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w") as out:
                    out.write(text)
            layers = os.path.join(root, "layers.txt")
            with open(layers, "w") as out:
                out.write(LAYERS)
            problems = checkLayers.check(root, layers)
            return [p.replace(root + "/", "") for p in problems]

    def test_cases(self):
        for what, files, expected in CASES:
            with self.subTest(what):
                problems = self.run_case(files)
                self.assertEqual(len(problems), len(expected), "\n".join(problems))
                for (where, words), problem in zip(expected, problems):
                    self.assertTrue(problem.startswith(where + ":") or problem.startswith(where), problem)
                    self.assertIn(words, problem)

    def test_the_exit_status_tells_the_result(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "engine", "low"))
            layers = os.path.join(root, "layers.txt")
            with open(layers, "w") as out:
                out.write("low\n")
            self.assertEqual(checkLayers.main(["--layers", layers, root]), 0)
            os.makedirs(os.path.join(root, "engine", "other"))
            self.assertEqual(checkLayers.main(["--layers", layers, root]), 1)
            self.assertEqual(checkLayers.main(["--layers", layers, os.path.join(root, "engine")]), 2)


if __name__ == "__main__":
    unittest.main()
