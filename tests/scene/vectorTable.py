# Computes the expected results of the 2D vector and number script functions with Python's math:
# inputs read as floats, arithmetic in double, the result rounded to float once, vectors written
# "%f %f" and numbers "%g" (as the console writes a float result). Given a script file, prints each
# table row (row1/row2 calls) with the expected text this program computes for it.
import math
import re
import struct
import sys


def f32(x):
    try:
        return struct.unpack('f', struct.pack('f', x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def vec(text):
    words = text.split()
    return f32(float(words[0])), f32(float(words[1]))


def vtext(x, y):
    return '%f %f' % (f32(x), f32(y))


def num(x):
    return '%g' % f32(x)


def normalised(v):
    length = math.sqrt(v[0] * v[0] + v[1] * v[1])
    return (v[0] / length, v[1] / length) if length > 0 else v


def angle_between(a, b):
    a, b = normalised(a), normalised(b)
    d = max(-1.0, min(1.0, a[0] * b[0] + a[1] * b[1]))
    return math.acos(d) * (180.0 / math.pi)


FUNCTIONS = {
    'z2dGetMin': lambda a, b: num(f32(float(a)) if f32(float(a)) < f32(float(b)) else f32(float(b))),
    'z2dGetMax': lambda a, b: num(f32(float(a)) if f32(float(a)) > f32(float(b)) else f32(float(b))),
    'z2dVectorAdd': lambda a, b: vtext(vec(a)[0] + vec(b)[0], vec(a)[1] + vec(b)[1]),
    'z2dVectorSub': lambda a, b: vtext(vec(a)[0] - vec(b)[0], vec(a)[1] - vec(b)[1]),
    'z2dVectorMult': lambda a, b: vtext(vec(a)[0] * vec(b)[0], vec(a)[1] * vec(b)[1]),
    'z2dVectorScale': lambda a, s: vtext(vec(a)[0] * f32(float(s)), vec(a)[1] * f32(float(s))),
    'z2dVectorNormalise': lambda a: vtext(*normalised(vec(a))),
    'z2dVectorDot': lambda a, b: num(vec(a)[0] * vec(b)[0] + vec(a)[1] * vec(b)[1]),
    'z2dVectorDistance': lambda a, b: num(math.sqrt((vec(b)[0] - vec(a)[0]) ** 2 + (vec(b)[1] - vec(a)[1]) ** 2)),
    'z2dVectorLength': lambda a: num(math.sqrt(vec(a)[0] ** 2 + vec(a)[1] ** 2)),
    'z2dAngleBetween': lambda a, b: num(angle_between(vec(a), vec(b))),
    'z2dAngleToPoint': lambda a, b: num(math.atan2(vec(b)[0] - vec(a)[0], vec(a)[1] - vec(b)[1]) * (180.0 / math.pi)),
}

ROW = re.compile(r'^row[12]\("(\w+)", ((?:"[^"]*", )+)"([^"]*)"\);$')

for line in open(sys.argv[1]):
    match = ROW.match(line.strip())
    if not match:
        continue
    arguments = re.findall(r'"([^"]*)"', match.group(2))
    expected = FUNCTIONS[match.group(1)](*arguments)
    print('%s(%s) = %s | %s' % (match.group(1), ', '.join(arguments), expected, match.group(3)))
