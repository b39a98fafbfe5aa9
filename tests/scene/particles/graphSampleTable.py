# The expected samples of keyed curves, computed apart from the engine with NumPy's interp: the
# time is clamped to the curve's range, multiplied by the repeat factor (repeat count plus one)
# and taken modulo the range plus 0.0001; times within 0.0001 of 0, and single-key curves, answer
# the first key; the result is multiplied by the value scale.
#
# Prints one case per line: maxTime repeat scale keyCount (time value)... sampleTime expected
import math
import random
import sys

try:
    import numpy
except ImportError:
    sys.path.append('/usr/lib/python3/dist-packages')
    import numpy


def f32(x):
    return float(numpy.float32(x))


def expected(max_time, repeat, scale, keys, time):
    times = [k[0] for k in keys]
    values = [k[1] for k in keys]
    if abs(time) < 0.0001 or len(keys) < 2:
        return values[0] * scale
    t = min(max(0.0, time), max_time)
    t = math.fmod(t * (repeat + 1.0), max_time + 0.0001)
    return float(numpy.interp(t, times, values)) * scale


def near_seam(max_time, repeat, time):
    # Where the repeat wraps, float and double round to opposite sides: leave those times out.
    t = min(max(0.0, time), max_time) * (repeat + 1.0)
    period = max_time + 0.0001
    r = math.fmod(t, period)
    return r < 0.01 * max_time or period - r < 0.01 * max_time


rng = random.Random(7)
cases = []
for case in range(60):
    max_time = f32(rng.choice([1.0, 2.0, 10.0, 1000.0]))
    repeat = f32(rng.choice([0, 0, 1, 2, 3.5]))
    scale = f32(rng.choice([1.0, 1.0, 0.5, 2.0, 0.0]))
    count = rng.choice([1, 2, 3, 8, 64])
    times = sorted({f32(rng.uniform(0.001, 1.0) * max_time) for _ in range(count - 1)})
    keys = [(0.0, f32(rng.uniform(-100, 100)))] + [(t, f32(rng.uniform(-100, 100))) for t in times]
    for _ in range(6):
        time = f32(rng.choice([rng.uniform(-1, 1.2) * max_time, rng.uniform(0, 1) * max_time, 0.0,
                               max_time * 3]))
        if len(keys) >= 2 and abs(time) >= 0.0001 and near_seam(max_time, repeat, time):
            continue
        row = [max_time, repeat, scale, len(keys)]
        for k in keys:
            row += [k[0], k[1]]
        row += [time, expected(max_time, repeat, scale, keys, time)]
        print(' '.join(repr(float(x)) if not isinstance(x, int) else str(x) for x in row))
