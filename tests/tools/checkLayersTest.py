#!/usr/bin/env python3
"""The layer check on small trees made here: each case writes a few files under engine/ and a
layer list, and names the problems the check must report (none for a tree that obeys)."""

import os
import sys
import tempfile
import unittest
from unittest import mock

sys.dont_write_bytecode = True  # the source tree stays as it is
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checkLayers  # noqa: E402

LAYERS = """
gl audio video gui dgl  # bottom: for the codec and GL cases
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
    "gl/platformGL.h": "",
    "audio/sound.h": "",
    "video/player.h": "",
    "gui/control.h": "",
    "dgl/draw.h": "",
}

CASES = [
    # (what, files added or replaced, problems expected as (path:line, words in the message))
    ("the starting tree obeys", {}, []),
    ("an upward include", {"low/a.h": '#include "top/main.h"\n', "top/main.h": ""},
     [("engine/low/a.h:1", "'top' (layer 7")]),
    ("an upward include found beside the includer",
     {"mid/b.cpp": '// first\n#include "deep/d.h"\n'},
     [("engine/mid/b.cpp:2", "'mid/deep' (layer 6")]),
    ("a listed subfolder is a layer of its own", {"mid/deep/d.h": '#include "top/main.h"\n', "top/main.h": ""},
     [("engine/mid/deep/d.h:1", "above its own layer 'mid/deep'")]),
    ("a listed file below its folder's layer", {"low/types.h": '#include "low/a.h"\n'},
     [("engine/low/types.h:1", "'low' (layer 4")]),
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
    ("an upward include in angle brackets, found from engine/ only",
     {"low/a.h": "#include <top/main.h>\n#include <b.h>\n#include <vector>\n", "top/main.h": "", "low/b.h": "",
      "top/b.h": ""},
     [("engine/low/a.h:1", "'top' (layer 7")]),
    ("codec headers in a public header of the sound, video, GUI or scene folders",
     {"audio/stream.h": "#include <vorbis/vorbisfile.h>\n", "video/player.h": "#include <ogg/ogg.h>\n#include <theora/theora.h>\n",
      "gui/ctrl.h": "#include <vorbis/codec.h>\n", "video/player.cpp": "#include <theora/theora.h>\n",
      "top/codec.h": "#include <ogg/ogg.h>\n"},
     [("engine/audio/stream.h:1", "codec header"), ("engine/gui/ctrl.h:1", "codec header"),
      ("engine/video/player.h:1", "codec header"), ("engine/video/player.h:2", "codec header")]),
    ("the OpenGL binding outside the drawing folders",
     {"dgl/draw.cpp": '#include "gl/platformGL.h"\n', "top/gl.cpp": "#include <gl/platformGL.h>\n"},
     [("engine/top/gl.cpp:1", "only dgl, ts")]),
]



class LayerCheckTest(unittest.TestCase):
    def run_case(self, files, knownCrossings=None, allowedGL=None):
        knownCrossings = knownCrossings or {}
        allowedGL = allowedGL or {}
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
            problems = checkLayers.check(root, layers, knownCrossings, allowedGL)
            return [p.replace(root + "/", "") for p in problems]

    def test_cases(self):
        for what, files, expected in CASES:
            with self.subTest(what):
                problems = self.run_case(files)
                self.assertEqual(len(problems), len(expected), "\n".join(problems))
                for (where, words), problem in zip(expected, problems):
                    self.assertTrue(problem.startswith(where + ":") or problem.startswith(where), problem)
                    self.assertIn(words, problem)

    def test_known_crossings_are_allowed_and_must_still_happen(self):
        upward = {"low/a.h": '#include "top/main.h"\n', "top/main.h": ""}
        known = {("low/a.h", "top/main.h"): "why"}
        self.assertEqual(self.run_case(upward, knownCrossings=known), [])
        problems = self.run_case({}, knownCrossings=known)
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("no longer includes top/main.h", problems[0])
        # A known crossing names one include: another upward include of the same file still fails.
        problems = self.run_case(dict(upward, **{"low/a.h": '#include "top/main.h"\n#include "mid/b.h"\n'}),
                                 knownCrossings=known)
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("engine/low/a.h:2", problems[0])

    def test_files_allowed_the_gl_binding_must_exist(self):
        self.assertEqual(self.run_case({"top/allowed.cpp": '#include "gl/platformGL.h"\n'},
                                       allowedGL={"top/allowed.cpp": "why"}), [])
        problems = self.run_case({}, allowedGL={"top/allowed.cpp": "why"})
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("is gone", problems[0])

    def test_the_foundation_order_of_the_real_list(self):
        # Every entry of the engine's own list as an empty file or folder, then one include between
        # two foundation folders: the object model is above the core library, so core may not
        # include it, and the other way round is fine.
        real = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layers.txt")
        with tempfile.TemporaryDirectory() as root:
            for _, entry in checkLayers.LayerList(real).entries():
                full = os.path.join(root, "engine", entry if "." in os.path.basename(entry) else entry + "/x.h")
                os.makedirs(os.path.dirname(full), exist_ok=True)
                open(full, "a").close()
            for folder, included, fails in (("core", "sim/x.h", True), ("sim", "core/x.h", False),
                                            ("platform", "console/x.h", True), ("script", "sim/x.h", False),
                                            ("console", "script/x.h", True), ("sim", "net/x.h", True)):
                with self.subTest(f"{folder} includes {included}"):
                    path = os.path.join(root, "engine", folder, "x.cpp")
                    with open(path, "w") as out:
                        out.write(f'#include "{included}"\n')
                    problems = checkLayers.check(root, real, {}, {})
                    os.remove(path)
                    if fails:
                        self.assertEqual(len(problems), 1, problems)
                        self.assertIn(f"engine/{folder}/x.cpp:1: includes \"{included}\"", problems[0])
                    else:
                        self.assertEqual(problems, [])

    @mock.patch.object(checkLayers, "KNOWN_CROSSINGS", {})
    @mock.patch.object(checkLayers, "GL_ALLOWED_FILES", {})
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
