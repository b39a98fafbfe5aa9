#!/usr/bin/env python3
"""Prints, for each pair of the foundation folders, how many includes run each way between them,
and how many of them go against the layer order of tests/tools/layers.txt.

    crossingIncludes.py [--layers FILE] [--folders a,b,c] [ROOT]

The folders are listed in the order of their lines in the layer list (bottom first). Each row is a
pair A below B: "A->B" counts includes from A into B, "B->A" from B into A. An include goes
against the order when the layer of the file it names is above the includer's (a leaf header of a
folder may be listed on a line of its own, lower than its folder); "known" counts those that are
on the checker's list of known crossings. Quoted and angle-bracket includes count alike when they
name an engine file.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checkLayers  # noqa: E402

FOUNDATION = ["platform", "core", "math", "console", "script", "sim", "net"]


def includesBetween(root, folders):
    """(includer, included) relative to engine/, for every include between two of folders."""
    engine = os.path.join(root, "engine")
    for folder in folders:
        for directory, _, files in os.walk(os.path.join(engine, folder)):
            for name in sorted(files):
                if not name.endswith(checkLayers.SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                relative = os.path.relpath(path, engine).replace(os.sep, "/")
                for _, line in checkLayers.sourceLines(path):
                    match = checkLayers.INCLUDE.match(line)
                    if not match:
                        continue
                    target = checkLayers.resolve(engine, path, match.group(2), besideIncluder=match.group(1) == '"')
                    if target and target.split("/", 1)[0] in folders and target.split("/", 1)[0] != folder:
                        yield relative, target


def main(arguments):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("root", nargs="?", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--layers", default=os.path.join(here, "layers.txt"))
    parser.add_argument("--folders", default=",".join(FOUNDATION))
    options = parser.parse_args(arguments)
    layers = checkLayers.LayerList(options.layers)
    folders = options.folders.split(",")
    folders.sort(key=lambda folder: layers.layerOf(folder)[0] if layers.layerOf(folder) else -1)

    counts = {}
    for includer, included in includesBetween(options.root, folders):
        key = (includer.split("/", 1)[0], included.split("/", 1)[0])
        row = counts.setdefault(key, [0, 0, 0])
        row[0] += 1
        own, theirs = layers.layerOf(includer), layers.layerOf(included)
        if own and theirs and theirs[0] > own[0]:
            row[1] += 1
            row[2] += (includer, included) in checkLayers.KNOWN_CROSSINGS

    print("| pair (A below B) | A->B | B->A | against the order (known) |")
    print("|---|---|---|---|")
    against = known = 0
    for low in range(len(folders)):
        for high in range(low + 1, len(folders)):
            a, b = folders[low], folders[high]
            up, down = counts.get((a, b), [0, 0, 0]), counts.get((b, a), [0, 0, 0])
            if up[0] or down[0]:
                print(f"| {a} / {b} | {up[0]} | {down[0]} | {up[1] + down[1]} ({up[2] + down[2]}) |")
            against += up[1] + down[1]
            known += up[2] + down[2]
    print(f"includes against the order: {against}, of them on the list of known crossings: {known}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
