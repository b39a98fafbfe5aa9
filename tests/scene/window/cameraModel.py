# An independent model of the scene window's camera arithmetic, in double precision.
# Each argument is one case:
#   "view x y w h zoom pixelsX pixelsY [minX minY maxX maxY]" prints viewMin, viewMax, worldPerPixel
#   "interp mode from to fraction" (mode 0 LINEAR, 1 SIGMOID) prints the interpolated value
#   "move mode fromX toX seconds ticks" prints the area x after that many 32 ms ticks (a move lags
#   the clock by one tick: each tick shows the fraction of the tick before)
import math
import sys

def interp(mode, a, b, t):
    if mode == 0:
        if t <= 0:
            return a
        if t >= 1:
            return b
        return (1 - t) * a + t * b
    if mode == 1:
        k = max(-1.0, min(1.0, (t - 0.5) * 2))
        d = max(0.0, min(1.0, 1 / (2.718282 ** (-15 * k) + 1)))
        return (1 - d) * a + d * b
    return a

def view(x, y, w, h, zoom, px, py, limit):
    f = 1 / zoom if zoom > 0 else zoom
    vw, vh = w * f, h * f
    vx, vy = x + (w - vw) / 2, y + (h - vh) / 2
    if not (vw > 0) or not (vh > 0):
        vw = vh = 1
    lo = [vx, vy]
    hi = [vx + vw, vy + vh]
    if limit:
        lmin, lmax = limit[0:2], limit[2:4]
        for a in range(2):
            size = hi[a] - lo[a]
            lsize = lmax[a] - lmin[a]
            if size > lsize:
                c = lsize / 2 + lmin[a]
                lo[a], hi[a] = c - size / 2, c + size / 2
            else:
                s = max(0, lmin[a] - lo[a]) + min(0, lmax[a] - hi[a])
                lo[a] += s
                hi[a] += s
    px, py = max(px, 1), max(py, 1)
    return lo + hi + [(hi[0] - lo[0]) / px, (hi[1] - lo[1]) / py]

def move(mode, a, b, seconds, ticks):
    move_time = current = previous = 0.0
    value = a
    for _ in range(ticks):
        move_time += 0.032
        previous, current = current, move_time
        t = previous / seconds
        if t >= 1:
            return b
        value = interp(mode, a, b, t)
    return value

for case in sys.argv[1:]:
    w = case.split()
    kind, n = w[0], [float(v) for v in w[1:]]
    if kind == "view":
        limit = n[7:11] if len(n) > 7 else None
        print(" ".join("%.9g" % v for v in view(*n[0:7], limit)))
    elif kind == "interp":
        print("%.9g" % interp(int(n[0]), n[1], n[2], n[3]))
    elif kind == "move":
        print("%.9g" % move(int(n[0]), n[1], n[2], n[3], int(n[4])))
