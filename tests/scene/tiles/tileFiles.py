#!/usr/bin/env python3
"""An independent reader of tile layer ("2DTL") and tile map ("2DTM") files, written from the
file layout alone with the construct library, and a maker of the variants the tests feed back to
the engine.

    tileFiles.py layer FILE       prints a layer file's grid and cells
    tileFiles.py map FILE         prints each layer of a map file
    tileFiles.py version2 IN OUT  writes IN (a version 3 layer) again as version 2
"""
import sys

from construct import (Array, Bytes, Const, Flag, Float32l, If, Int8ul, Int32sl, Int32ul, PascalString, Struct,
                       Switch, this)

Text = PascalString(Int8ul, "latin1")
Pair = Float32l[2]

Physics = Struct(
    "id" / Const(b"2DPM"), "version" / Const(5, Int32sl),
    "count" / Int32sl, "polyScale" / Pair, "circleScale" / Float32l, "constantForce" / Pair,
    "forceScale" / Float32l, "gravitic" / Flag, "suppress" / Flag, "position" / Pair, "size" / Pair,
    "rotation" / Float32l, "autoRotation" / Float32l,
    "positionTarget" / Struct("armed" / Flag, "at" / Pair, "autoStop" / Flag, "callback" / Flag, "snap" / Flag,
                              "margin" / Float32l),
    "rotationTarget" / Struct("armed" / Flag, "at" / Float32l, "autoStop" / Flag, "callback" / Flag, "snap" / Flag,
                              "margin" / Float32l),
    "immovable" / Flag, "autoMassInertia" / Flag, "material" / Float32l[5], "linearVelocity" / Pair,
    "angularVelocity" / Float32l, "limits" / Float32l[4], "iterations" / Int32sl, "response" / Int32sl,
    "detection" / Int32sl, "superscribed" / Flag, "points" / Array(this.count, Pair), "name" / Text)

SceneObject = Struct(
    "serial" / Int32ul, "id" / Const(b"2DSO"), "version" / Const(11, Int32sl),
    "integratedOnce" / Flag, "enabled" / Flag, "paused" / Flag, "visible" / Flag, "mountRotation" / Float32l,
    "flipX" / Flag, "flipY" / Flag, "sortPoint" / Pair, "layer" / Int32sl, "graphGroup" / Int32sl,
    "lifetime" / Float32l, "worldLimitMode" / Int32sl, "worldLimitMin" / Pair, "worldLimitMax" / Pair,
    "worldLimitCallback" / Flag, "autoMountRotation" / Float32l, "collisionFlags" / Flag[4],
    "collisionLayers" / Int32sl, "collisionGroups" / Int32sl, "collisionCallback" / Flag,
    "collisionSuppress" / Flag, "blendingEnabled" / Flag, "srcBlend" / Int32sl, "dstBlend" / Int32sl,
    "blendColor" / Bytes(4), "drawOrder" / Int32sl, "useMouseEvents" / Flag, "physics" / Physics,
    "mounted" / Flag,
    "mount" / If(this.mounted, Struct("parent" / Int32sl, "offset" / Pair, "force" / Float32l, "track" / Flag,
                                      "rotationOffset" / Float32l, "owned" / Flag, "inherit" / Flag)))

# The base active tile's level: a header and no body.
ActiveTile = Struct("id" / Const(b"2DAT"), "version" / Const(1, Int32sl))

Tile = Struct(
    "kind" / Int32ul,
    "definition" / Switch(this.kind, {
        0: Struct("imageMap" / Text, "frame" / Int32ul),
        1: Struct("animation" / Text, "unique" / Int8ul),
        2: Struct("className" / Text, "datablock" / Text, "object" / ActiveTile),
    }),
    "physics" / Physics,
    "customData" / If(lambda ctx: ctx._._.version >= 3, Text),
    "script" / Text, "scriptActioned" / Int8ul, "receiveCollision" / Int8ul, "flipX" / Int8ul, "flipY" / Int8ul)

Cell = Struct("present" / Int8ul, "tile" / If(this.present != 0, Tile))

Layer = Struct(
    "object" / SceneObject, "id" / Const(b"2DTL"), "version" / Int32sl,
    "countX" / Int32ul, "countY" / Int32ul, "sizeX" / Float32l, "sizeY" / Float32l, "wrapX" / Int8ul,
    "wrapY" / Int8ul, "pan" / Pair, "autoPan" / Pair,
    "cells" / Array(this.countX * this.countY, Cell))

Map = Struct("object" / SceneObject, "id" / Const(b"2DTM"), "version" / Const(2, Int32sl), "count" / Int32sl,
             "layers" / Array(lambda ctx: max(ctx.count, 0), Layer))


def number(value):
    return "%g" % value


def describe(layer):
    lines = ["grid %d %d %s %s wrap %d %d pan %s %s auto %s %s" % (
        layer.countX, layer.countY, number(layer.sizeX), number(layer.sizeY), layer.wrapX, layer.wrapY,
        number(layer.pan[0]), number(layer.pan[1]), number(layer.autoPan[0]), number(layer.autoPan[1]))]
    # Cells are stored column by column.
    for index, cell in enumerate(layer.cells):
        if not cell.present:
            continue
        x, y = divmod(index, layer.countY)
        tile = cell.tile
        d = tile.definition
        what = {0: lambda: "static %s %d" % (d.imageMap, d.frame),
                1: lambda: "animated %s unique %d" % (d.animation, d.unique),
                2: lambda: "active %s [%s]" % (d.className, d.datablock)}[tile.kind]()
        polygon = " ".join("%s,%s" % (number(p[0]), number(p[1])) for p in tile.physics.points)
        lines.append("%d %d %s | custom [%s] script [%s] actioned %d collision %d flip %d %d | scale %s %s | %s" % (
            x, y, what, tile.customData if tile.customData is not None else "-", tile.script, tile.scriptActioned,
            tile.receiveCollision, tile.flipX, tile.flipY, number(tile.physics.polyScale[0]),
            number(tile.physics.polyScale[1]), polygon))
    return lines


def main(argv):
    command = argv[1]
    data = open(argv[2], "rb").read()
    if command == "layer":
        layer = Layer.parse(data)
        print("\n".join(describe(layer)))
    elif command == "map":
        tileMap = Map.parse(data)
        print("layers %d" % tileMap.count)
        for layer in tileMap.layers:
            print("\n".join(describe(layer)))
    elif command == "version2":
        layer = Layer.parse(data)
        layer.version = 2
        open(argv[3], "wb").write(Layer.build(layer))
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
