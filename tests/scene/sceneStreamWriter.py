#!/usr/bin/env python3
"""Writes the scene and object stream fixtures from the published layouts, with nothing but
Python's struct and zipfile, so the engine's reader is checked against bytes it did not write.

Usage: sceneStreamWriter.py OUTPUT_DIRECTORY

Files written (values are the ones scene/sceneStreamTest.cpp expects):
  object_v8_pm2.2dso ... object_v11_pm5.2dso   one object's serial number and "2DSO" stream
  physics_n65.2dso, physics_n-1.2dso            a "2DPM" point count outside 0..64
  physics_concave.2dso, physics_outside.2dso    points that are not convex / not within -1..+1
  physics_in_place_of_object.2dso               a "2DPM" stream where "2DSO" is expected
  scene_v2.2dsg, scene_v3.2dsg                  whole scenes
  scene_v1.2dsg, scene_v4.2dsg                  versions no reader handles
  scene_class_<Name>.2dsg                       a scene whose object names another class
  scene_huge_count.2dsg                         an object count far above the bytes present
  scene_bad_bins.2dsg                           a bin count of zero
  scene_endless_bins.2dsg                       bins whose grid spans more than a float holds
  scenes.zip                                    scene_v3.2dsg stored and deflated
"""

import os
import struct
import sys
import zipfile


def s32(v):
    return struct.pack("<i", v)


def u32(v):
    return struct.pack("<I", v)


def f32(v):
    return struct.pack("<f", v)


def b(v):
    return struct.pack("<B", 1 if v else 0)


def string(text):
    data = text.encode("ascii")
    return struct.pack("<B", len(data)) + data


def header(letters, version):
    return letters.encode("ascii") + s32(version)


TRIANGLE = [(0.0, -1.0), (1.0, 1.0), (-1.0, 1.0)]


def points(pts):
    return b"".join(f32(x) + f32(y) for x, y in pts)


def physics(version, pts=TRIANGLE, count=None, name="hull", auto_mass=False, mass=3.0):
    """A "2DPM" stream of the given version with the fixture's values."""
    n = len(pts) if count is None else count
    out = header("2DPM", version) + s32(n)
    out += f32(1.0) + f32(1.0)  # polygon scale
    if version >= 4:
        out += f32(1.5)  # circle scale
    if version == 4:
        out += f32(0.0001)  # lower bound of the circle scale
    out += f32(0.0) + f32(9.8)  # constant force
    out += f32(2.0)  # force scale
    out += b(True) + b(False)  # gravitic, physics suppress
    out += f32(5.0) + f32(6.0)  # position
    out += f32(4.0) + f32(2.0)  # size
    out += f32(30.0) + f32(0.0)  # rotation, auto-rotation
    if version >= 4:
        out += b(True) + f32(50.0) + f32(60.0) + b(True) + b(False) + b(True) + f32(0.5)  # position target
        out += b(False) + f32(0.0) + b(False) + b(False) + b(False) + f32(0.0)  # rotation target
    if version >= 5:
        out += b(False)  # immovable
    if version >= 3:
        out += b(auto_mass) + f32(mass) + f32(4.0)
    out += f32(0.5) + f32(0.25) + f32(0.75)  # density, friction, restitution
    if version <= 4:
        out += f32(123.0)  # read and ignored
    out += f32(1.0) + f32(2.0)  # linear velocity
    out += f32(0.5 if version == 3 else 10.0)  # angular velocity (radians in version 3)
    out += f32(0.0) + f32(0.0) + f32(100.0) + f32(200.0)  # min lin, min ang, max lin, max ang
    if version >= 4:
        out += s32(5) + s32(2) + s32(1) + b(False)  # iterations, response, detection, superscribed
    elif version == 3:
        out += s32(2)  # response
    out += points(pts)
    out += string(name)
    return out


def scene_object(version, serial, physics_stream, mounted_to=None, draw_order=42):
    """A serial number and a "2DSO" stream of the given version."""
    out = u32(serial) + header("2DSO", version)
    out += b(True) + b(True)  # integratedOnce, enabled
    if version >= 10:
        out += b(True)  # paused
    out += b(False) + f32(45.0) + b(True) + b(False)  # visible, mount rotation, flipX, flipY
    if version >= 11:
        out += f32(0.25) + f32(-0.5)  # sort point
    out += s32(7) + s32(3) + f32(12.5)  # layer, graph group, lifetime
    out += s32(4) + f32(-100.0) + f32(-100.0) + f32(100.0) + f32(100.0) + b(True)  # CLAMP world limit
    out += f32(15.0)  # auto mount rotation
    out += b(True) + b(True) + b(False) + b(True)  # active send/receive, physics send/receive
    out += s32(0x0F) + s32(0xF0) + b(True) + b(False)  # layers, groups, callback, suppress
    out += b(True) + s32(1) + s32(0) + bytes([255, 128, 0, 255])  # blending ONE, ZERO, colour
    out += s32(draw_order)
    if version >= 9:
        out += b(True)  # useMouseEvents
    out += physics_stream
    if mounted_to is None:
        out += b(False)
    else:
        out += b(True) + s32(mounted_to) + f32(0.5) + f32(0.0) + f32(0.0) + b(True)
        if version >= 9:
            out += f32(10.0)
        out += b(False) + b(True)
    return out


def scene(version, objects, bin_size=25.0, bin_count=16, count=None):
    out = header("2DSG", version)
    out += f32(bin_size) + u32(bin_count) + b(True) + b(False)  # bin size and count, sorting flags
    out += s32(77) + f32(3.5) + b(True)  # draw-order counter, scene time, paused
    out += f32(0.0) + f32(20.0) + b(True)  # constant force, gravitic
    if version == 2:
        out += f32(0.0) + f32(0.0) + u32(1)
    out += u32(len(objects) if count is None else count)
    for class_name, stream in objects:
        out += string(class_name) + stream
    return out


def trigger(serial, mounted_to):
    return scene_object(11, serial, physics(5), mounted_to=mounted_to) + header("2DTR", 3) + b(False) + b(True) + b(False)


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)

    def write(name, data):
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)

    for version, pm in ((8, 2), (9, 3), (10, 4), (11, 5)):
        write("object_v%d_pm%d.2dso" % (version, pm), scene_object(version, 1, physics(pm)))
    write("physics_n65.2dso", scene_object(11, 1, physics(5, count=65)))
    write("physics_n-1.2dso", scene_object(11, 1, physics(5, count=-1)))
    write("physics_concave.2dso", scene_object(11, 1, physics(5, pts=[(-1, -1), (1, -1), (0, 0), (1, 1), (-1, 1)])))
    write("physics_outside.2dso", scene_object(11, 1, physics(5, pts=[(0.0, -1.5), (1.0, 1.0), (-1.0, 1.0)])))
    write("physics_auto_mass.2dso", scene_object(11, 1, physics(5, auto_mass=True, mass=99.0)))
    write("physics_in_place_of_object.2dso", u32(1) + physics(5))

    v3_objects = [
        ("z2dSceneObject", scene_object(11, 1, physics(5), draw_order=5)),
        ("z2dTrigger", trigger(2, mounted_to=1)),
        ("z2dSceneObject", scene_object(10, 3, physics(4), mounted_to=9, draw_order=6)),
    ]
    scene_v3 = scene(3, v3_objects)
    write("scene_v3.2dsg", scene_v3)
    write("scene_v2.2dsg", scene(2, [("z2dSceneObject", scene_object(9, 1, physics(3)))]))
    for version in (1, 4):
        write("scene_v%d.2dsg" % version, scene(version, []))
    for class_name in ("GuiControl", "TCPObject", "FileObject", "z2dSceneObjectDatablock", "NoSuchClass"):
        write("scene_class_%s.2dsg" % class_name, scene(3, [(class_name, scene_object(11, 1, physics(5)))]))
    write("scene_huge_count.2dsg", scene(3, v3_objects[:1], count=0x7FFFFFFF))
    write("scene_bad_bins.2dsg", scene(3, [], bin_count=0))
    write("scene_endless_bins.2dsg", scene(3, [], bin_size=1e38, bin_count=16))

    with zipfile.ZipFile(os.path.join(out_dir, "scenes.zip"), "w") as archive:
        archive.writestr(zipfile.ZipInfo("stored/scene.2dsg"), scene_v3, compress_type=zipfile.ZIP_STORED)
        archive.writestr(zipfile.ZipInfo("deflated/scene.2dsg"), scene_v3, compress_type=zipfile.ZIP_DEFLATED)


if __name__ == "__main__":
    main()
