# Arc lengths of a closed path's segments, integrated with SciPy from the curves' own definitions.
# Input (argv[1]): paths separated by lines of "--", one node per line, "x y rotation weight". Output: one line per segment,
# "bezierLength bezierEndSpeed catmullLength catmullEndSpeed": the speed at t = 1 is the arc one
# sampling step past the end covers, per unit of t.
#
# Bezier segment i runs from node i to node i+1 (node 0 after the last). Its handles leave each
# node at rotation + side * 90 degrees with the node's weight as length; side is +1 for an even
# first node and -1 for an odd one, and the closing segment of an odd count turns node 0's side,
# so every node's incoming and outgoing handles are opposite. Catmull-Rom segment i uses nodes
# i-1, i, i+1, i+2.
import math
import sys

try:
    from scipy import integrate
except ImportError:
    # A Python of its own ahead on PATH does not see the system's packages.
    sys.path.append('/usr/lib/python3/dist-packages')
    from scipy import integrate



def handle(node, side):
    x, y, rotation, weight = node
    angle = math.radians(side * 90.0 + rotation)
    return (x + weight * math.cos(angle), y + weight * math.sin(angle))


def bezier_speed(p0, c1, c2, p1):
    def speed(t):
        u = 1.0 - t
        dx = 3 * u * u * (c1[0] - p0[0]) + 6 * u * t * (c2[0] - c1[0]) + 3 * t * t * (p1[0] - c2[0])
        dy = 3 * u * u * (c1[1] - p0[1]) + 6 * u * t * (c2[1] - c1[1]) + 3 * t * t * (p1[1] - c2[1])
        return math.hypot(dx, dy)
    return speed


def catmull_speed(p0, p1, p2, p3):
    def speed(t):
        def d(a, b, c, e):
            return 0.5 * ((c - a) + 2 * (2 * a - 5 * b + 4 * c - e) * t + 3 * (3 * b - a - 3 * c + e) * t * t)
        return math.hypot(d(p0[0], p1[0], p2[0], p3[0]), d(p0[1], p1[1], p2[1], p3[1]))
    return speed


for block in sys.argv[1].split("--"):
    nodes = [tuple(float(v) for v in line.split()) for line in block.strip().splitlines()]
    n = len(nodes)
    for i in range(n):
        j = (i + 1) % n
        side = -1 if i % 2 else 1
        end_side = -side if (j == 0 and n % 2) else side
        a, b = nodes[i], nodes[j]
        bez = bezier_speed(a[:2], handle(a, side), handle(b, end_side), b[:2])
        cat = catmull_speed(nodes[(i - 1) % n][:2], a[:2], b[:2], nodes[(i + 2) % n][:2])
        bl = integrate.quad(bez, 0.0, 1.0, limit=200)[0]
        cl = integrate.quad(cat, 0.0, 1.0, limit=200)[0]
        print(f"{bl:.6f} {bez(1.0):.6f} {cl:.6f} {cat(1.0):.6f}")
