#!/usr/bin/env python3
"""Checks the include graph of engine/ against the layer order of tests/tools/layers.txt.

    checkLayers.py [--layers FILE] [ROOT]

ROOT is the source tree (the folder that holds engine/; by default the one this script is in).
Fails, naming the file, the line and both layers, when a file includes from a layer above its own
(quoted or angle-bracket includes alike, when they name an engine file); when a folder under
engine/ is in no layer, or the list names something that is not there; when a file outside
engine/host/ includes a system header of the libraries only the host layer may use; when a header
of the sound, video, GUI or scene folders includes a codec's header; when a file outside the
drawing folders includes the OpenGL binding; and when an entry of the known crossings below no
longer happens. Exit status 0 when the tree obeys, 1 when it does not, 2 when the list cannot be
read.
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')

# The system headers of the libraries the host layer wraps. Everyone else goes through the host
# layer's own headers, so that a port replaces engine/host and nothing more.
HOST_ONLY_HEADERS = [
    ("SDL", re.compile(r"^(SDL2?/|SDL(_\w+)?\.h$)")),
    ("X11", re.compile(r"^X11/")),
    ("FreeType", re.compile(r"^(ft2build\.h$|freetype2?/)")),
    ("fontconfig", re.compile(r"^fontconfig/")),
    ("OpenGL", re.compile(r"^GL/")),
    ("OpenAL", re.compile(r"^AL/")),
]
HOST_FOLDER = "host"

# The codecs' headers stay inside the sound and video code's own .cpp files: a public header of
# these folders that included one would make every includer of a sound or a video control compile
# the codec (keep its state behind a small implementation struct instead).
CODEC_HEADERS = re.compile(r"^(ogg|vorbis|theora)/")
CODEC_FREE_HEADER_FOLDERS = ("audio", "video", "gui", "scene")

# The OpenGL binding (every GL call goes through its function table) is for the code that draws:
# the rendering library, 3D shapes, the video player, the binding itself, the platform's window
# and the host layer. Everything else draws through dgl/.
GL_BINDING = "gl/platformGL.h"
GL_FOLDERS = ("dgl", "ts", "video", "gl", "platformSDL", "host")
# Files that still call GL directly, each with the reason; the list only shrinks.
GL_ALLOWED_FILES = {
    # The scene's 3D-shape renderer sets up its projection through dgl/ and hands over to ts/, which
    # draws its meshes itself.
    "scene/kinds/shape3DRender.cpp": "hands over to ts/",
    # Drawing that dgl/ does not offer yet: reading the back buffer back (screenshots, the colour
    # picker), blend-colour effects, the canvas's front/back buffer choice, and a few lines and
    # triangles drawn with immediate-mode calls.
    "game/screenShot.cpp": "reads the back buffer",
    "gui/controls/guiColorPickerCtrl.cpp": "reads the back buffer; immediate-mode quads",
    "gui/controls/guiEffectCanvas.cpp": "blend-colour effects",
    "gui/controls/guiVectorFieldCtrl.cpp": "blend-colour effects",
    "gui/controls/guiTextEditSliderCtrl.cpp": "immediate-mode triangles",
    "gui/controls/guiTreeViewInput.cpp": "line width",
    "gui/core/guiCanvasRender.cpp": "front/back buffer choice and finishing the frame",
}

# Includes that run against the layer order, each with the reason it is still there: none now,
# and it should stay that way (a lower layer reaches a higher one through a hook the higher one
# installs, as platform/consoleHook.h does). The checker's own cases exercise the mechanism.
# (includer, included) relative to engine/.
KNOWN_CROSSINGS = {}
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".inl")


class LayerList:
    """The layers, bottom first; each a list of entries (folders or files relative to engine/)."""

    def __init__(self, path):
        self.path = path
        self.layers = []  # (line number in the file, [entries])
        self.errors = []
        seen = {}
        with open(path, encoding="utf-8") as text:
            for number, line in enumerate(text, 1):
                entries = line.split("#", 1)[0].split()
                if not entries:
                    continue
                for entry in entries:
                    entry = entry.strip("/")
                    if entry in seen:
                        self.errors.append(f"{path}:{number}: '{entry}' is listed already on line {seen[entry]}")
                    seen[entry] = number
                self.layers.append((number, [e.strip("/") for e in entries]))
        if not self.layers:
            self.errors.append(f"{path}: no layers listed")

    def entries(self):
        for index, (_, entries) in enumerate(self.layers):
            for entry in entries:
                yield index, entry

    def layerOf(self, relative):
        """(layer index, entry) of a path relative to engine/: the longest entry that is the path
        itself or one of its folders; None when no entry covers it."""
        best = None
        for index, entry in self.entries():
            if relative == entry or relative.startswith(entry + "/"):
                if best is None or len(entry) > len(best[1]):
                    best = (index, entry)
        return best

    def describe(self, index, entry):
        return f"'{entry}' (layer {index + 1}, line {self.layers[index][0]} of the list)"


def sourceLines(path):
    """(line number, text) of each line with its comments blanked out, so that an include inside
    a block comment does not count; quoted text is kept as it is (a "/*" in a string opens no
    comment)."""
    inComment = False
    with open(path, encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            kept = []
            quote = None
            i = 0
            while i < len(line):
                pair = line[i:i + 2]
                if inComment:
                    if pair == "*/":
                        inComment = False
                        kept.append(" ")
                        i += 2
                    else:
                        i += 1
                    continue
                char = line[i]
                if quote:
                    kept.append(char)
                    if char == "\\":
                        kept.append(line[i + 1:i + 2])
                        i += 2
                        continue
                    if char == quote:
                        quote = None
                    i += 1
                elif pair == "//":
                    break
                elif pair == "/*":
                    inComment = True
                    i += 2
                else:
                    if char in "\"'":
                        quote = char
                    kept.append(char)
                    i += 1
            yield number, "".join(kept)


def resolve(engine, includer, name, besideIncluder=True):
    """The included file relative to engine/, looked for beside the includer first (a quoted
    name) and then from engine/, as the compiler looks for it; None when it is not in the engine."""
    for base in ((os.path.dirname(includer), engine) if besideIncluder else (engine,)):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            relative = os.path.relpath(candidate, engine).replace(os.sep, "/")
            if not relative.startswith("../"):
                return relative
    return None


def check(root, layersPath, knownCrossings=None, allowedGL=None):
    """Every violation as a message; the list's own faults first. knownCrossings and allowedGL
    stand in for the lists above (the checker's own cases pass theirs)."""
    knownCrossings = KNOWN_CROSSINGS if knownCrossings is None else knownCrossings
    allowedGL = GL_ALLOWED_FILES if allowedGL is None else allowedGL
    crossingsSeen = set()
    engine = os.path.join(root, "engine")
    layers = LayerList(layersPath)
    problems = list(layers.errors)

    for index, entry in layers.entries():
        if not os.path.exists(os.path.join(engine, entry)):
            problems.append(f"{layersPath}:{layers.layers[index][0]}: '{entry}' is listed but engine/{entry} does not exist")

    for folder, subfolders, files in os.walk(engine):
        subfolders.sort()
        relativeFolder = os.path.relpath(folder, engine).replace(os.sep, "/")
        if relativeFolder != "." and layers.layerOf(relativeFolder) is None:
            # A folder that only holds listed folders needs no place of its own (its files do).
            if not any(entry.startswith(relativeFolder + "/") for _, entry in layers.entries()):
                problems.append(f"engine/{relativeFolder}/: folder in no layer: place it in {layersPath}")
                subfolders[:] = []  # one message for a whole new subsystem
                continue
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, engine).replace(os.sep, "/")
            own = layers.layerOf(relative)
            if own is None:
                problems.append(f"engine/{relative}: file in no layer: place its folder in {layersPath}")
                continue
            inHost = relative.startswith(HOST_FOLDER + "/")
            for number, line in sourceLines(path):
                match = INCLUDE.match(line)
                if not match:
                    continue
                delimiter, included = match.groups()
                where = f"engine/{relative}:{number}"
                if not inHost:
                    for library, pattern in HOST_ONLY_HEADERS:
                        if pattern.search(included):
                            written = f"<{included}>" if delimiter == "<" else f'"{included}"'
                            problems.append(f"{where}: includes {written}, a system header of {library}, which only "
                                            f"engine/{HOST_FOLDER}/ may include (use its headers)")
                if relative.endswith(".h") and relative.split("/", 1)[0] in CODEC_FREE_HEADER_FOLDERS \
                        and CODEC_HEADERS.search(included):
                    problems.append(f"{where}: includes <{included}>, a codec header, in a public header: keep the "
                                    f"codec's state behind an implementation struct in the .cpp")
                # An angle-bracket name is looked for from engine/ only, as the compiler's include path
                # does; a quoted one beside the includer first.
                target = resolve(engine, path, included, besideIncluder=delimiter == '"')
                drawing = tuple(f + "/" for f in GL_FOLDERS)
                if target == GL_BINDING and not relative.startswith(drawing) and relative not in allowedGL:
                    problems.append(f"{where}: includes {GL_BINDING}, which only {', '.join(GL_FOLDERS)} may "
                                    f"include (draw through dgl/)")
                if target is None:
                    continue
                theirs = layers.layerOf(target)
                if theirs is None:
                    continue  # reported with its folder
                if theirs[0] > own[0]:
                    if (relative, target) in knownCrossings:
                        crossingsSeen.add((relative, target))
                        continue
                    problems.append(f"{where}: includes \"{included}\" of layer {layers.describe(*theirs)}, "
                                    f"above its own layer {layers.describe(*own)}")
    for includer, included in sorted(set(knownCrossings) - crossingsSeen):
        problems.append(f"engine/{includer}: no longer includes {included} against the layer order: "
                        f"remove it from the known crossings in checkLayers.py")
    for name in sorted(allowedGL):
        if not os.path.isfile(os.path.join(engine, name)):
            problems.append(f"engine/{name}: allowed to include {GL_BINDING} but is gone: remove it from the list")
    return problems


def main(arguments):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("root", nargs="?", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--layers", default=os.path.join(here, "layers.txt"))
    options = parser.parse_args(arguments)
    if not os.path.isdir(os.path.join(options.root, "engine")):
        print(f"checkLayers: no engine/ folder in {options.root}", file=sys.stderr)
        return 2
    try:
        problems = check(options.root, options.layers)
    except OSError as error:
        print(f"checkLayers: {error}", file=sys.stderr)
        return 2
    for problem in problems:
        print(problem)
    if problems:
        print(f"checkLayers: {len(problems)} problem(s); the layer order is in {options.layers}")
        return 1
    print("checkLayers: every include of engine/ keeps to the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
