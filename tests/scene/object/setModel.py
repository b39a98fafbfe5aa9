# An independent model of a scene object set's geometry, in double precision: the union of the
# members' world clips, moving, scaling, turning and mirroring the members about the set's centre.
# Each argument is one case: "objects | ops", the objects as "x y width height rotation" separated
# by ";" in the order the set collects them, led by the word "solo;" when the set holds exactly
# one scene object directly (its rotation is then the set's answer), the ops as "name value" or
# "name" separated by ";": setPositionX, setPositionY, setWidth, setHeight, setRotation (degrees),
# setFlipX, setFlipY.
# After each op it prints one line: the set's "centreX centreY width height rotation flipX flipY"
# then, per object in collection order, "x y width height rotation flipX flipY".
import math
import sys


class Obj:
    def __init__(self, x, y, w, h, r):
        self.x, self.y, self.w, self.h = x, y, w, h
        self.r = wrap(r)
        self.fx = self.fy = 0

    def clip(self):
        # The box of the four turned corners: symmetric, so the turning direction does not matter.
        t = math.radians(self.r)
        hx = abs(math.cos(t)) * self.w / 2 + abs(math.sin(t)) * self.h / 2
        hy = abs(math.sin(t)) * self.w / 2 + abs(math.cos(t)) * self.h / 2
        return (self.x - hx, self.y - hy, self.x + hx, self.y + hy)


def wrap(degrees):
    d = math.fmod(degrees, 360.0)
    return d + 360.0 if d < 0 else d


class Set:
    def __init__(self, objects, solo):
        self.objects = objects
        self.solo = solo
        self.rotation = 0.0
        self.fx = self.fy = 0
        self.recompute()

    def recompute(self):
        clips = [o.clip() for o in self.objects]
        lo_x = min(c[0] for c in clips)
        lo_y = min(c[1] for c in clips)
        hi_x = max(c[2] for c in clips)
        hi_y = max(c[3] for c in clips)
        self.area = (lo_x, lo_y, hi_x - lo_x, hi_y - lo_y)

    def centre(self):
        return (self.area[0] + self.area[2] / 2, self.area[1] + self.area[3] / 2)

    def move_to(self, x, y):
        cx, cy = self.centre()
        for o in self.objects:
            o.x, o.y = o.x - cx + x, o.y - cy + y
        self.recompute()

    def resize(self, w, h):
        aw, ah = self.area[2], self.area[3]
        if aw == 0 or ah == 0:
            return
        cx, cy = self.centre()
        offsets = []
        for o in self.objects:
            if abs(o.r - 90) < 1e-4 or abs(o.r - 270) < 1e-4:
                o.w, o.h = o.w / ah * h, o.h / aw * w
            else:
                o.w, o.h = o.w / aw * w, o.h / ah * h
            offsets.append(((o.x - cx) / aw, (o.y - cy) / ah))
            o.x, o.y = cx, cy
        self.recompute()
        cx, cy = self.centre()
        for o, (ox, oy) in zip(self.objects, offsets):
            o.x, o.y = cx + ox * w, cy + oy * h
        self.recompute()

    def rotate_to(self, degrees):
        theta = math.radians(degrees - self.rotation)
        cx, cy = self.centre()
        for o in self.objects:
            dx, dy = o.x - cx, o.y - cy
            r = math.hypot(dx, dy)
            a = math.atan2(dx, dy)
            o.x, o.y = cx + r * math.sin(a - theta), cy + r * math.cos(a - theta)
            o.r = wrap(o.r + math.degrees(theta))
        self.rotation += math.degrees(theta)
        self.recompute()

    def flip_x(self):
        cx = self.centre()[0]
        for o in self.objects:
            o.fx = 1 - o.fx
            o.x = 2 * cx - o.x
        self.fx = 1 - self.fx

    def flip_y(self):
        cy = self.centre()[1]
        for o in self.objects:
            o.fy = 1 - o.fy
            o.y = 2 * cy - o.y
        self.fy = 1 - self.fy

    def state(self):
        cx, cy = self.centre()
        rotation = self.objects[0].r if self.solo else self.rotation
        words = [cx, cy, self.area[2], self.area[3], rotation, self.fx, self.fy]
        for o in self.objects:
            words += [o.x, o.y, o.w, o.h, o.r, o.fx, o.fy]
        return " ".join("%.6f" % w for w in words)


def run(case):
    objects_text, ops_text = case.split("|")
    words = [o.split() for o in objects_text.split(";") if o.strip()]
    solo = words[0][0] == "solo"
    if solo:
        words = words[1:]
    objects = [Obj(*[float(v) for v in w[:5]]) for w in words]
    s = Set(objects, solo)
    for op in [o.split() for o in ops_text.split(";") if o.strip()]:
        name, value = op[0], float(op[1]) if len(op) > 1 else 0.0
        cx, cy = s.centre()
        if name == "setPositionX":
            s.move_to(value, cy)
        elif name == "setPositionY":
            s.move_to(cx, value)
        elif name == "setWidth":
            s.resize(value, s.area[3])
        elif name == "setHeight":
            s.resize(s.area[2], value)
        elif name == "setRotation":
            s.rotate_to(value)
        elif name == "setFlipX":
            s.flip_x()
        elif name == "setFlipY":
            s.flip_y()
        else:
            raise SystemExit("unknown op " + name)
        print(s.state())


for argument in sys.argv[1:]:
    run(argument)
