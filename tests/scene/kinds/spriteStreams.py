"""Writes the sprite kinds' own stream parts (header and body, after the scene object's part) with
Python's construct, apart from the engine's writers: one file per case into the folder given as
the one argument. Good cases hold a known state; hostile ones are cut short, out of range or
claim more vertices than follow."""
import math
import sys
from pathlib import Path

from construct import Const, Float32l, If, Int8ul, Int32sl, Int32ul, PascalString, Struct, this, Array, Bytes

out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)

Name = PascalString(Int8ul, "ascii")


def header(letters, version):
    return Struct("id" / Const(letters.encode("ascii")), "version" / Const(version, Int32sl))


StaticSprite = Struct("h" / header("2DSS", 3), "has" / Int8ul, "name" / If(this.has == 1, Name),
                      "frame" / If(this.has == 1, Int32sl))
Controller = Struct("h" / header("2DAC", 1), "finished" / Int8ul,
                    "autoRestore" / If(this.finished == 0, Int8ul),
                    "lastName" / If(lambda c: c.finished == 0 and c.autoRestore == 1, Name),
                    "name" / If(this.finished == 0, Name))
AnimatedSprite = Struct("h" / header("2DAS", 4), "endReported" / Int8ul, "controller" / Controller)
ChunkedSprite = Struct("h" / header("2DCS", 1), "has" / Int8ul, "name" / If(this.has == 1, Name),
                       "repeatX" / Int32ul, "repeatY" / Int32ul)
Scroller = Struct("h" / header("2DSC", 4), "repeatX" / Float32l, "repeatY" / Float32l, "scrollX" / Float32l,
                  "scrollY" / Float32l, "has" / Int8ul, "name" / If(this.has == 1, Name))
Vertex = Struct("x" / Float32l, "y" / Float32l)
ShapeVector = Struct("h" / header("2DSV", 1), "count" / Int32ul, "scaleX" / Float32l, "scaleY" / Float32l,
                     "fillMode" / Int8ul, "fill" / Array(4, Int8ul), "line" / Array(4, Int8ul),
                     "vertices" / Array(this.count, Vertex))
ShapeVectorHead = Struct("h" / header("2DSV", 1), "count" / Int32ul, "rest" / Bytes(17 + 8))


def write(name, data):
    (out / name).write_bytes(data)


triangle = [dict(x=-1.0, y=0.0), dict(x=0.5, y=-0.866), dict(x=0.5, y=0.866)]
shape = dict(h={}, count=3, scaleX=0.5, scaleY=0.5, fillMode=1, fill=[255, 0, 0, 255], line=[0, 0, 255, 128],
             vertices=triangle)

# Good cases.
write("ss.bin", StaticSprite.build(dict(h={}, has=1, name="Strip4Map", frame=2)))
write("ssNone.bin", StaticSprite.build(dict(h={}, has=0, name=None, frame=None)))
write("as.bin", AnimatedSprite.build(dict(h={}, endReported=0, controller=dict(
    h={}, finished=0, autoRestore=1, lastName="OnceAnim", name="WalkAnim"))))
write("asFinished.bin", AnimatedSprite.build(dict(h={}, endReported=1, controller=dict(h={}, finished=1, autoRestore=None, lastName=None, name=None))))
write("cs.bin", ChunkedSprite.build(dict(h={}, has=1, name="BigImage", repeatX=3, repeatY=2)))
write("sc.bin", Scroller.build(dict(h={}, repeatX=2.0, repeatY=3.0, scrollX=4.0, scrollY=5.0, has=1,
                                    name="CheckerMap")))
write("sv.bin", ShapeVector.build(shape))

# Hostile cases: each must fail and change nothing of the kind's own state.
write("ssFlag.bin", StaticSprite.build(dict(h={}, has=0, name=None, frame=None))[:-1] + bytes([7]))
write("ssShort.bin", StaticSprite.build(dict(h={}, has=1, name="Strip4Map", frame=2))[:-3])
write("asFlag.bin", AnimatedSprite.build(dict(h={}, endReported=0, controller=dict(h={}, finished=1, autoRestore=None, lastName=None, name=None)))[:-1] +
      bytes([2]))
write("asShort.bin", AnimatedSprite.build(dict(h={}, endReported=0, controller=dict(
    h={}, finished=0, autoRestore=0, lastName=None, name="WalkAnim")))[:-2])
write("csShort.bin", ChunkedSprite.build(dict(h={}, has=1, name="BigImage", repeatX=3, repeatY=2))[:-2])
write("scNaN.bin", Scroller.build(dict(h={}, repeatX=math.nan, repeatY=3.0, scrollX=4.0, scrollY=5.0, has=0, name=None)))
write("svRange.bin", ShapeVector.build(dict(shape, vertices=[dict(x=-1.0, y=0.0), dict(x=1.5, y=0.0),
                                                              dict(x=0.5, y=0.5)])))
write("svScale.bin", ShapeVector.build(dict(shape, scaleX=1.5)))
write("svFill.bin", ShapeVector.build(dict(shape, fillMode=3)))
write("svShort.bin", ShapeVector.build(shape)[:-4])
# Claims 2^31 - 1 vertices and holds one.
write("svHuge.bin", ShapeVectorHead.build(dict(h={}, count=0x7FFFFFFF, rest=bytes(25))))
write("svHugeUnsigned.bin", ShapeVectorHead.build(dict(h={}, count=0xFFFFFFFF, rest=bytes(25))))
