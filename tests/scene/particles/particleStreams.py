# Writes the particle streams with Python's construct, from the layouts alone, so the engine's
# readers are checked against bytes it did not write itself.
#
#   particleStreams.py OUTDIR    writes every fixture below into OUTDIR, one file each:
#   graph-1.bin, graph-2.bin     a "2DGF" curve: repeat 2 (factor 3), scale 0.5 (version 2 only),
#                                range 0..10 over -5..5, keys (0, 1) (2.5, -4) (10, 3)
#   graph-KIND.bin               a broken curve: huge-count, truncated, nan-key, late-key, bad-id,
#                                bad-version
#   emitter-1.bin .. emitter-3.bin   a "2DPE" emitter (see sample_emitter), no particles
#   emitter-KIND.bin             a broken emitter: unknown-type, unknown-orientation, bad-blend,
#                                particles, truncated, unknown-graph, huge-graph-count
#   effect-body-1.bin, effect-body-2.bin
#                                the "2DPF" part of an effect (see sample_effect); the scene object's
#                                own stream, which comes first, is the engine's to write
#   effect-body-KIND.bin         a broken effect part: huge-emitter-count, truncated, unknown-mode,
#                                bad-emitter, unknown-graph
import sys

try:
    import construct
except ImportError:
    sys.path.append('/usr/lib/python3/dist-packages')
    import construct

from construct import Struct, Const, Int32sl, Int32ul, Float32l, Array, If, IfThenElse, PascalString, Int8ul, Flag, this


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


String = PascalString(Int8ul, 'latin-1')
Point = Struct('x' / Float32l, 'y' / Float32l)

# A live particle: lifetime, age, position, velocity, rotation, world corners, render matrix, last
# size, size, speed, spin, fixed force, random motion and the six base values (33 floats), then
# its colour as four bytes.
Particle = Struct('values' / Array(33, Float32l), 'colour' / Array(4, Int8ul))


def particle(lifetime, age, x, y, colour):
    values = [lifetime, age, x, y, 1.0, 0.0, 0.0] + [0.0] * 8 + [1.0, 0.0, 0.0, 1.0] + [1.0, 1.0, 1.0, 1.0]
    values += [10.0, 0.0, 0.0, 0.0, 1.0, 1.0, 10.0, 0.0, 0.0, 0.0]
    return dict(values=values, colour=colour)


Emitter = Struct(
    'id' / Const(stream_id('2DPE'), Int32sl),
    'version' / Int32sl,
    'graphCount' / Int32ul,
    'graphs' / Array(this.graphCount, Struct('name' / String, 'graph' / Graph)),
    'selected' / Flag,
    'selectedName' / If(this.selected, String),
    'emitterName' / String,
    'quadCorners' / Array(4, Point),
    'emissionAccumulator' / Float32l,
    'emissionPaused' / Flag,
    'fixedAspect' / Flag,
    'fixedForceDirection' / Point,
    'fixedForceAngle' / Float32l,
    'orientation' / Int32sl,
    'alignAngleOffset' / Float32l,
    'alignKeepAligned' / Flag,
    'randomAngleOffset' / Float32l,
    'randomArc' / Float32l,
    'fixedAngleOffset' / Float32l,
    'emitterType' / Int32sl,
    'pivotPoint' / Point,
    'flags' / Array(7, Flag),
    'emissionPausedAgain' / Flag,
    'blendingEnabled' / If(this.version >= 2, Flag),
    'blendFactors' / If(this.version >= 2, Array(2, Int32sl)),
    'collisionStatus' / If(this.version >= 3, Flag),
    'usingAnimation' / Flag,
    'imageMapName' / If(lambda c: not c.usingAnimation, String),
    'imageMapFrame' / If(lambda c: not c.usingAnimation, Int32sl),
    'particleCount' / Int32ul,
    'particles' / Array(this.particleCount, Particle),
)

# The emitter's graphs with the bounds an emitter gives them, in its order.
EMITTER_GRAPHS = [
    ('particlelife_base', 1000, 0, 1000, 2), ('particlelife_var', 1000, 0, 2000, 0),
    ('quantity_base', 1000, 0, 1000, 10), ('quantity_var', 1000, 0, 2000, 0),
    ('sizex_base', 1000, 0, 1000, 2), ('sizex_var', 1000, 0, 2000, 0), ('sizex_life', 1, -100, 100, 1),
    ('sizey_base', 1000, 0, 1000, 2), ('sizey_var', 1000, 0, 2000, 0), ('sizey_life', 1, -100, 100, 1),
    ('speed_base', 1000, 0, 1000, 10), ('speed_var', 1000, 0, 2000, 0), ('speed_life', 1, -100, 100, 1),
    ('spin_base', 1000, -3600, 3600, 0), ('spin_var', 1000, 0, 2000, 0), ('spin_life', 1, -100, 100, 1),
    ('fixedforce_base', 1000, -1000, 1000, 0), ('fixedforce_var', 1000, 0, 2000, 0),
    ('fixedforce_life', 1, -100, 100, 1),
    ('randommotion_base', 1000, 0, 1000, 0), ('randommotion_var', 1000, 0, 2000, 0),
    ('randommotion_life', 1, -100, 100, 1),
    ('emissionforce_base', 1000, -1000, 1000, 5), ('emissionforce_var', 1000, 0, 2000, 0),
    ('emissionangle_base', 1000, -3600, 3600, 0), ('emissionangle_var', 1000, 0, 720, 0),
    ('emissionarc_base', 1000, 0, 360, 360), ('emissionarc_var', 1000, 0, 720, 0),
    ('red_life', 1, 0, 1, 1), ('green_life', 1, 0, 1, 1), ('blue_life', 1, 0, 1, 1),
    ('visibility_life', 1, 0, 1, 1),
]


def plain_graph(max_time, low, high, default, keys=None):
    keys = keys or [dict(time=0.0, value=float(default))]
    return dict(id=stream_id('2DGF'), version=2, timeRepeat=1.0, valueScale=1.0, maxTime=float(max_time),
                minValue=float(low), maxValue=float(high), defaultValue=float(default), count=len(keys),
                keys=keys)


def sample_emitter(version, name='Sparks'):
    """quantity_base keyed (0, 10) (500, 40); red_life repeats once at scale 0.5; speed_life selected;
    pivot (0.25, 0.75); AREA, RANDOM; blending off with ONE, ONE (version 2 on); no collisions
    (version 3)."""
    graphs = []
    for graph_name, max_time, low, high, default in EMITTER_GRAPHS:
        graph = plain_graph(max_time, low, high, default)
        if graph_name == 'quantity_base':
            graph = plain_graph(max_time, low, high, default,
                                [dict(time=0.0, value=10.0), dict(time=500.0, value=40.0)])
        if graph_name == 'red_life':
            graph = dict(graph, timeRepeat=2.0, valueScale=0.5)
        graphs.append(dict(name=graph_name, graph=graph))
    px, py = 0.25, 0.75
    return dict(
        id=stream_id('2DPE'), version=version, graphCount=len(graphs), graphs=graphs, selected=True,
        selectedName='speed_life', emitterName=name,
        quadCorners=[dict(x=-px, y=-py), dict(x=1 - px, y=-py), dict(x=1 - px, y=1 - py), dict(x=-px, y=1 - py)],
        emissionAccumulator=0.5, emissionPaused=False, fixedAspect=False,
        fixedForceDirection=dict(x=1.0, y=0.0), fixedForceAngle=90.0, orientation=2, alignAngleOffset=15.0,
        alignKeepAligned=True, randomAngleOffset=-30.0, randomArc=45.0, fixedAngleOffset=12.5, emitterType=3,
        pivotPoint=dict(x=px, y=py), flags=[False, True, True, False, True, True, False],
        emissionPausedAgain=False,
        blendingEnabled=False if version >= 2 else None, blendFactors=[1, 1] if version >= 2 else None,
        collisionStatus=False if version >= 3 else None, usingAnimation=False, imageMapName='', imageMapFrame=0,
        particleCount=0, particles=[])


def hostile_emitter(kind):
    value = sample_emitter(3)
    if kind == 'unknown-type':
        return Emitter.build(dict(value, emitterType=7))
    if kind == 'unknown-orientation':
        return Emitter.build(dict(value, orientation=-1))
    if kind == 'bad-blend':
        return Emitter.build(dict(value, blendFactors=[12345, 1]))
    if kind == 'particles':
        # A count of one with no record after it.
        return Emitter.build(value)[:-4] + (1).to_bytes(4, 'little')
    if kind == 'truncated':
        return Emitter.build(value)[:-9]
    if kind == 'unknown-graph':
        graphs = [dict(g) for g in value['graphs']]
        graphs[3] = dict(graphs[3], name='not_a_graph')
        return Emitter.build(dict(value, graphs=graphs))
    if kind == 'huge-particle-count':
        return Emitter.build(value)[:-4] + (0x7fffffff).to_bytes(4, 'little') + bytes(200)
    if kind == 'huge-graph-count':
        return Emitter.build(value)[:8] + (0x40000000).to_bytes(4, 'little')
    raise SystemExit('unknown kind ' + kind)


EffectStruct = Struct(
    'id' / Const(stream_id('2DPF'), Int32sl),
    'version' / Int32sl,
    'graphCount' / Int32ul,
    'graphs' / Array(this.graphCount, Struct('name' / String, 'graph' / Graph)),
    'selected' / Flag,
    'selectedName' / If(this.selected, String),
    'useEffectCollisions' / If(this.version >= 2, Flag),
    'emitterCount' / Int32ul,
    'emitters' / Array(this.emitterCount, Emitter),
    'playing' / Flag,
    'age' / Float32l,
    'waiting' / Flag,
    'killOnStop' / Flag,
    'mode' / Int32sl,
    'time' / Float32l,
)

EFFECT_GRAPHS = [
    ('particlelife_scale', 0, 100, 1), ('quantity_scale', 0, 100, 1), ('sizex_scale', 0, 100, 1),
    ('sizey_scale', 0, 100, 1), ('speed_scale', 0, 100, 1), ('spin_scale', -100, 100, 1),
    ('fixedforce_scale', -100, 100, 1), ('randommotion_scale', 0, 100, 1), ('visibility_scale', 0, 100, 1),
    ('emissionforce_base', -1000, 1000, 5), ('emissionforce_var', 0, 2000, 0),
    ('emissionangle_base', -3600, 3600, 0), ('emissionangle_var', 0, 720, 0),
    ('emissionarc_base', 0, 360, 360), ('emissionarc_var', 0, 720, 0),
]


def sample_effect(version):
    """speed_scale keyed (0, 1) (500, 3); quantity_scale selected; no effect collisions (version 2);
    CYCLE every 2.5 s; two emitters: "Sparks" and a second one, unnamed in version 1 (whose
    emitter is a version 2 stream) and "Second" in version 2."""
    graphs = []
    for graph_name, low, high, default in EFFECT_GRAPHS:
        keys = None
        if graph_name == 'speed_scale':
            keys = [dict(time=0.0, value=1.0), dict(time=500.0, value=3.0)]
        graphs.append(dict(name=graph_name, graph=plain_graph(1000, low, high, default, keys)))
    if version >= 2:
        emitters = [sample_emitter(3), sample_emitter(3, 'Second')]
    else:
        emitters = [sample_emitter(3), sample_emitter(2, '')]
    return dict(id=stream_id('2DPF'), version=version, graphCount=len(graphs), graphs=graphs, selected=True,
                selectedName='quantity_scale', useEffectCollisions=False if version >= 2 else None,
                emitterCount=len(emitters), emitters=emitters, playing=False, age=0.0, waiting=False,
                killOnStop=False, mode=1, time=2.5)


def hostile_effect(kind):
    value = sample_effect(2)
    good = EffectStruct.build(value)
    if kind == 'huge-emitter-count':
        head = EffectStruct.build(dict(value, emitterCount=0, emitters=[]))
        # Everything up to the count, then a count no file of this size can hold, then one emitter.
        cut = len(head) - (1 + 4 + 1 + 1 + 4 + 4) - 4
        return head[:cut] + (0x7fffffff).to_bytes(4, 'little') + Emitter.build(sample_emitter(3))
    if kind == 'truncated':
        return good[:len(good) - 1500]
    if kind == 'unknown-mode':
        return EffectStruct.build(dict(value, mode=9))
    if kind == 'bad-emitter':
        emitters = [sample_emitter(3), dict(sample_emitter(3, 'Second'), emitterType=7)]
        return EffectStruct.build(dict(value, emitters=emitters))
    if kind == 'unknown-graph':
        graphs = [dict(g) for g in value['graphs']]
        graphs[0] = dict(graphs[0], name='sizez_scale')
        return EffectStruct.build(dict(value, graphs=graphs))
    raise SystemExit('unknown kind ' + kind)


def live_emitter_value():
    """Two live particles (lifetime 5 and 6, ages 1.5 and 0.25, at (3, 4) and (-7, 8), colours
    (255, 128, 0, 200) and (1, 2, 3, 4)), paused so that ticks only age them."""
    value = sample_emitter(3)
    return dict(value, emissionPaused=True, emissionPausedAgain=True, particleCount=2, particles=[
        particle(5.0, 1.5, 3.0, 4.0, [255, 128, 0, 200]), particle(6.0, 0.25, -7.0, 8.0, [1, 2, 3, 4])])


def live_effect():
    """The version 2 sample effect playing, its first emitter holding the two live particles."""
    value = sample_effect(2)
    return EffectStruct.build(dict(value, playing=True, age=1.25, emitters=[live_emitter_value(), value['emitters'][1]]))


def negative_quantity_emitter(accumulator):
    """quantity_base bounded to -1000..-1 and keyed -5, with the given accumulator: no tick may emit."""
    value = sample_emitter(3)
    graphs = [dict(g) for g in value['graphs']]
    graphs[2] = dict(name='quantity_base', graph=plain_graph(1000, -1000, -1, -5))
    return Emitter.build(dict(value, graphs=graphs, emissionAccumulator=accumulator))


def fixtures():
    yield 'emitter-live.bin', Emitter.build(live_emitter_value())
    yield 'effect-body-live.bin', live_effect()
    yield 'emitter-negative-quantity.bin', negative_quantity_emitter(1e30)
    yield 'emitter-negative-accumulator.bin', negative_quantity_emitter(-5.0)
    yield 'graph-1.bin', Graph.build(sample_graph(1))
    yield 'graph-2.bin', Graph.build(sample_graph(2))
    for kind in ('huge-count', 'truncated', 'nan-key', 'late-key', 'bad-id', 'bad-version'):
        yield 'graph-%s.bin' % kind, hostile_graph(kind)
    for version in (1, 2, 3):
        yield 'emitter-%d.bin' % version, Emitter.build(sample_emitter(version))
    for kind in ('unknown-type', 'unknown-orientation', 'bad-blend', 'particles', 'truncated', 'unknown-graph',
                 'huge-graph-count', 'huge-particle-count'):
        yield 'emitter-%s.bin' % kind, hostile_emitter(kind)
    for version in (1, 2):
        yield 'effect-body-%d.bin' % version, EffectStruct.build(sample_effect(version))
    for kind in ('huge-emitter-count', 'truncated', 'unknown-mode', 'bad-emitter', 'unknown-graph'):
        yield 'effect-body-%s.bin' % kind, hostile_effect(kind)


def main(argv):
    import os
    for name, data in fixtures():
        with open(os.path.join(argv[1], name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main(sys.argv)
