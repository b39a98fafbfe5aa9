# An independent model of the scene object's tick along one axis: boxes moving on a line, each in
# its turn (the scene's order) gaining the scene's constant force, then moving in collision rounds:
# the earliest contact ahead, the sender stopped 0.001 short of it, the response of its mode
# (RIGID: impulse with restitution; BOUNCE: reflected; CLAMP: stopped), then on for the time left.
# Usage: tickModel.py ticks gravity "x v halfWidth mass immovable mode restitution" ... [";" ticks ...]
# Cases are separated by ";" arguments (one Python start for all). Prints a line of "x v" per body
# after the ticks for each case. Every body has the default 3 rounds a tick.
import sys

DT = 0.032
MARGIN = 0.001

def run(args):
    ticks = int(args[0])
    gravity = float(args[1])
    bodies = []
    for body in args[2:]:
        x, v, half, mass, immovable, mode, e = body.split()
        bodies.append(dict(x=float(x), v=float(v), half=float(half), mass=float(mass),
                           immovable=immovable == "1", mode=mode, e=float(e)))
    for _ in range(ticks):
        for a in bodies:
            if a["immovable"]:
                continue
            a["v"] += gravity * DT
            remaining = DT
            rounds = 3
            for _ in range(rounds):
                hit, when = None, None
                for b in bodies:
                    if b is a:
                        continue
                    gap = abs(b["x"] - a["x"]) - a["half"] - b["half"]
                    closing = (a["v"] - b["v"]) * (1 if b["x"] > a["x"] else -1)
                    if gap >= 0 and closing > 0 and gap / closing <= remaining:
                        t = gap / closing
                        if when is None or t < when:
                            hit, when = b, t
                if hit is None:
                    a["x"] += a["v"] * remaining
                    remaining = 0.0
                    break
                d = a["v"] * when
                a["x"] += d - (MARGIN if d > 0 else -MARGIN)
                remaining -= when
                if a["mode"] == "CLAMP":
                    a["v"] = 0.0
                elif a["mode"] == "BOUNCE":
                    a["v"] = -a["v"] * a["e"]
                else:
                    inv_a = 1.0 / a["mass"]
                    inv_b = 0.0 if hit["immovable"] else 1.0 / hit["mass"]
                    vn = hit["v"] - a["v"]
                    j = vn / (inv_a + inv_b)
                    p = -(a["e"] + 1.0) * j
                    a["v"] -= p * inv_a
                    hit["v"] += p * inv_b
            # Rounds spent: the body keeps its last contact place for the rest of the tick.
    print(" ".join("%.6f %.6f" % (b["x"], b["v"]) for b in bodies))

def main():
    case = []
    for arg in sys.argv[1:] + [";"]:
        if arg == ";":
            run(case)
            case = []
        else:
            case.append(arg)

main()
