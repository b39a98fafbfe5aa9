# Writes the particle streams with Python's construct, from the layouts alone, so the engine's
# readers are checked against bytes it did not write itself.
#
#   particleStreams.py OUTDIR    writes every fixture below into OUTDIR, one file each:
#   graph-1.bin, graph-2.bin     a "2DGF" curve: repeat 2 (factor 3), scale 0.5 (version 2 only),
#                                range 0..10 over -5..5, keys (0, 1) (2.5, -4) (10, 3)
#   graph-KIND.bin               a broken curve: huge-count, truncated, nan-key, late-key, bad-id,
#                                bad-version
import sys

try:
    import construct
except ImportError:
    sys.path.append('/usr/lib/python3/dist-packages')
    import construct

from construct import Struct, Const, Int32sl, Int32ul, Float32l, Array, If, this


def stream_id(letters):
    return int.from_bytes(letters.encode('ascii'), 'little', signed=True)


Key = Struct('time' / Float32l, 'value' / Float32l)

Graph = Struct(
    'id' / Const(stream_id('2DGF'), Int32sl),
    'version' / Int32sl,
    'timeRepeat' / Float32l,
    'valueScale' / If(this.version >= 2, Float32l),
    'maxTime' / Float32l,
    'minValue' / Float32l,
    'maxValue' / Float32l,
    'defaultValue' / Float32l,
    'count' / Int32ul,
    'keys' / Array(this.count, Key),
)

SAMPLE_KEYS = [dict(time=0.0, value=1.0), dict(time=2.5, value=-4.0), dict(time=10.0, value=3.0)]


def sample_graph(version):
    return dict(id=stream_id('2DGF'), version=version, timeRepeat=3.0,
                valueScale=0.5 if version >= 2 else None, maxTime=10.0, minValue=-5.0, maxValue=5.0,
                defaultValue=0.0, count=len(SAMPLE_KEYS), keys=SAMPLE_KEYS)


def hostile_graph(kind):
    good = Graph.build(sample_graph(2))
    if kind == 'huge-count':
        value = sample_graph(2)
        value['count'] = 0x7fffffff
        return Graph.build(dict(value, count=0, keys=[]))[:-4] + (0x7fffffff).to_bytes(4, 'little')
    if kind == 'truncated':
        return good[:-6]
    if kind == 'nan-key':
        return Graph.build(dict(sample_graph(2), keys=SAMPLE_KEYS[:2] + [dict(time=5.0, value=float('nan'))]))
    if kind == 'late-key':
        return Graph.build(dict(sample_graph(2), keys=SAMPLE_KEYS[:2] + [dict(time=11.0, value=1.0)]))
    if kind == 'bad-id':
        return b'2DGX' + good[4:]
    if kind == 'bad-version':
        return good[:4] + (3).to_bytes(4, 'little') + good[8:]
    raise SystemExit('unknown kind ' + kind)


def fixtures():
    yield 'graph-1.bin', Graph.build(sample_graph(1))
    yield 'graph-2.bin', Graph.build(sample_graph(2))
    for kind in ('huge-count', 'truncated', 'nan-key', 'late-key', 'bad-id', 'bad-version'):
        yield 'graph-%s.bin' % kind, hostile_graph(kind)


def main(argv):
    import os
    for name, data in fixtures():
        with open(os.path.join(argv[1], name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main(sys.argv)
