"""A writer of ".dts" shape files for the shape tests, written from the file layout alone.

It shares no code with the engine's reader, so the fixtures it makes check the reader against an
independent reading of the format. `python3 dtsWriter.py OUTDIR` writes every fixture of
`FIXTURES` (and the damaged variants) into OUTDIR.

A shape is a dict; every table has a default, so a fixture names only what it is about.
"""

import math
import os
import struct
import sys

NO_MATERIAL = 0x10000000
STRIP = 0x40000000
FAN = 0x80000000


def f2u(value):
    return struct.unpack('<I', struct.pack('<f', value))[0]


class Buffers:
    """The three parts of the buffer and their guard ordinals."""

    def __init__(self):
        self.w32, self.w16, self.w8 = [], [], []
        self.guards = 0

    def put32(self, value):
        self.w32.append(value & 0xFFFFFFFF)

    def putf(self, value):
        self.w32.append(f2u(value))

    def put16(self, value):
        self.w16.append(value & 0xFFFF)

    def put8(self, value):
        self.w8.append(value & 0xFF)

    def guard(self):
        self.put32(self.guards)
        self.put16(self.guards)
        self.put8(self.guards)
        self.guards += 1

    def finish(self):
        w16 = self.w16 + [0] * (len(self.w16) % 2)
        w8 = self.w8 + [0] * ((4 - len(self.w8) % 4) % 4)
        start16 = len(self.w32)
        start8 = start16 + len(w16) // 2
        words = start8 + len(w8) // 4
        data = struct.pack('<%dI' % len(self.w32), *self.w32)
        data += struct.pack('<%dH' % len(w16), *w16)
        data += bytes(w8)
        return words, start16, start8, data


def default_shape():
    return {
        'nodes': [], 'objects': [], 'decals': [], 'ifls': [], 'subshapes': [],
        'defaultRotations': None, 'defaultTranslations': None,
        'nodeRotations': [], 'nodeTranslations': [], 'uniformScales': [], 'alignedScales': [],
        'arbitraryFactors': [], 'arbitraryRotations': [], 'groundTranslations': [], 'groundRotations': [],
        'objectStates': None, 'decalStates': None, 'triggers': [], 'details': [], 'meshes': [],
        'skins': [], 'detailFirstSkin': None, 'detailNumSkins': None,
        'names': [], 'radius': 2.0, 'tubeRadius': 1.0, 'center': (0, 0, 0),
        'bounds': ((-1, -1, -1), (1, 1, 1)), 'smallestVisibleSize': 0, 'smallestVisibleDL': 0,
        'sequences': [], 'materials': [],
    }


def write_set(out, members):
    """An integer set: an ignored word, a word count and the words."""
    words = [0] * 6
    for m in members:
        words[m // 32] |= 1 << (m % 32)
    while words and words[-1] == 0:
        words.pop()
    out += struct.pack('<II', 0, len(words))
    for w in words:
        out += struct.pack('<I', w)


def write_sequence(out, seq, version, damage=None, with_name=True):
    if with_name:
        out += struct.pack('<i', seq['name'])
    flags = seq.get('flags', 0)
    if version >= 22:
        out += struct.pack('<I', flags)
    out += struct.pack('<i', seq.get('keys', 1))
    out += struct.pack('<f', seq.get('duration', 1.0))
    if version < 22:
        out += bytes([1 if flags & 0x8 else 0, 1 if flags & 0x10 else 0, 1 if flags & 0x20 else 0])
    out += struct.pack('<iii', seq.get('priority', 0), seq.get('firstGround', 0), seq.get('numGround', 0))
    if version >= 22:
        out += struct.pack('<iiiii', seq.get('baseRotation', 0), seq.get('baseTranslation', 0),
                           seq.get('baseScale', 0), seq.get('baseObjectState', 0), seq.get('baseDecalState', 0))
    else:
        out += struct.pack('<iii', seq.get('baseRotation', 0), seq.get('baseObjectState', 0),
                           seq.get('baseDecalState', 0))
    out += struct.pack('<ii', seq.get('firstTrigger', 0), seq.get('numTriggers', 0))
    out += struct.pack('<f', seq.get('toolBegin', 0.0))
    if damage == 'setWordCount7':
        out += struct.pack('<II', 0, 7) + b'\0' * 28
    else:
        write_set(out, seq.get('rotation', []))
    if version >= 22:
        write_set(out, seq.get('translation', []))
        write_set(out, seq.get('scale', []))
    write_set(out, seq.get('decal', []))
    write_set(out, seq.get('ifl', []))
    write_set(out, seq.get('vis', []))
    write_set(out, seq.get('frame', []))
    write_set(out, seq.get('matFrame', []))


def write_mesh(b, mesh, version):
    kind = mesh.get('type', 0)
    if kind == 2:
        write_decal(b, mesh, version)
        return
    b.guard()
    b.put32(mesh.get('numFrames', 1))
    b.put32(mesh.get('numMatFrames', 1))
    parent = mesh.get('parent', -1)
    b.put32(parent)
    lo, hi = mesh.get('bounds', ((0, 0, 0), (0, 0, 0)))
    for v in lo + hi:
        b.putf(v)
    for v in mesh.get('center', (0, 0, 0)):
        b.putf(v)
    b.put32(int(mesh.get('radius', 0)))
    verts = mesh.get('verts', [])
    tverts = mesh.get('tverts', [])
    norms = mesh.get('norms', [(0, 0, 1)] * len(verts))
    b.put32(len(verts) if parent < 0 else mesh.get('sharedVerts', 0))
    if parent < 0:
        for v in verts:
            for c in v:
                b.putf(c)
    b.put32(len(tverts) if parent < 0 else mesh.get('sharedTVerts', 0))
    if parent < 0:
        for t in tverts:
            for c in t:
                b.putf(c)
        for n in norms:
            for c in n:
                b.putf(c)
        if version >= 22:
            for _ in verts:
                b.put8(0)
    prims = mesh.get('primitives', [])
    b.put32(len(prims))
    for start, count, _ in prims:
        b.put16(start)
        b.put16(count)
    for _, _, mat in prims:
        b.put32(mat)
    indices = mesh.get('indices', [])
    b.put32(len(indices))
    for i in indices:
        b.put16(i)
    merge = mesh.get('merge', [])
    b.put32(len(merge))
    for i in merge:
        b.put16(i)
    b.put32(mesh.get('vertsPerFrame', len(verts)))
    b.put32(mesh.get('flags', 0))
    b.guard()
    if kind == 1:
        iv = mesh.get('initialVerts', [])
        b.put32(len(iv))
        if parent < 0:
            for v in iv:
                for c in v:
                    b.putf(c)
            for n in mesh.get('initialNorms', [(0, 0, 1)] * len(iv)):
                for c in n:
                    b.putf(c)
            if version >= 22:
                for _ in iv:
                    b.put8(0)
        transforms = mesh.get('transforms', [])
        b.put32(len(transforms))
        if parent < 0:
            for t in transforms:
                for c in t:
                    b.putf(c)
        weights = mesh.get('weights', [])  # (vertex, bone, weight)
        b.put32(len(weights))
        if parent < 0:
            for v, _, _ in weights:
                b.put32(v)
            for _, bone, _ in weights:
                b.put32(bone)
            for _, _, w in weights:
                b.putf(w)
        nodes = mesh.get('nodeIndex', [])
        b.put32(len(nodes))
        if parent < 0:
            for n in nodes:
                b.put32(n)
        b.guard()
    elif kind == 3:
        clusters = mesh.get('clusters', [])
        b.put32(len(clusters))
        for c in clusters:
            b.put32(c[0])
            b.put32(c[1])
            for v in c[2:6]:
                b.putf(v)
            b.put32(c[6])
            b.put32(c[7])
        for key in ('startCluster', 'firstVerts', 'numVerts', 'firstTVerts'):
            values = mesh.get(key, [])
            b.put32(len(values))
            for v in values:
                b.put32(v)
        b.put32(1 if mesh.get('alwaysWriteDepth') else 0)
        b.guard()


def write_decal(b, mesh, version):
    if version < 20:
        b.guard()
        for _ in range(15):
            b.put32(0)
    prims = mesh.get('primitives', [])
    b.put32(len(prims))
    for start, count, _ in prims:
        b.put16(start)
        b.put16(count)
    for _, _, mat in prims:
        b.put32(mat)
    indices = mesh.get('indices', [])
    b.put32(len(indices))
    for i in indices:
        b.put16(i)
    if version < 20:
        for _ in range(3):
            b.put32(0)
        b.guard()
    starts = mesh.get('startPrimitive', [0])
    b.put32(len(starts))
    for s in starts:
        b.put32(s)
    if version >= 19:
        for _ in starts:
            for v in (1, 0, 0, 0):
                b.putf(v)
        for _ in starts:
            for v in (0, 1, 0, 0):
                b.putf(v)
    b.put32(mesh.get('materialIndex', 0))
    b.guard()


def write_shape(shape, version=24, exporter=0, damage=None):
    s = default_shape()
    s.update(shape)
    nodes = s['nodes']
    b = Buffers()
    node_count = len(nodes)
    b.put32(100000 if damage == 'nodeCount' else node_count)
    b.put32(len(s['objects']))
    b.put32(len(s['decals']))
    b.put32(len(s['subshapes']))
    b.put32(len(s['ifls']))
    if version >= 22:
        b.put32(len(s['nodeRotations']))
        b.put32(len(s['nodeTranslations']))
        b.put32(len(s['uniformScales']))
        b.put32(len(s['alignedScales']))
        b.put32(len(s['arbitraryFactors']))
    else:
        # One node-state table: the defaults, the animated states, then the ground frames.
        b.put32(node_count + len(s['nodeRotations']) + len(s['groundRotations']))
    if version >= 24:
        b.put32(len(s['groundRotations']))
    states = s['objectStates'] if s['objectStates'] is not None else [(1.0, 0, 0)] * len(s['objects'])
    decal_states = s['decalStates'] if s['decalStates'] is not None else [0] * len(s['decals'])
    b.put32(len(states))
    b.put32(len(decal_states))
    b.put32(len(s['triggers']))
    b.put32(len(s['details']))
    b.put32(len(s['meshes']))
    if version < 23:
        b.put32(len(s['skins']))
    b.put32(len(s['names']))
    b.put32(int(s['smallestVisibleSize']))
    b.put32(s['smallestVisibleDL'])
    b.guard()
    b.putf(s['radius'])
    b.putf(s['tubeRadius'])
    for v in s['center']:
        b.putf(v)
    for v in s['bounds'][0] + s['bounds'][1]:
        b.putf(v)
    b.guard()
    for name, parent in nodes:
        b.put32(name)
        b.put32(parent)
        b.put32(-1)
        b.put32(-1)
        b.put32(-1)
    b.guard()
    for name, node, num, start in s['objects']:
        b.put32(name)
        b.put32(num)
        b.put32(start)
        b.put32(node)
        b.put32(-1)
        b.put32(-1)
    b.guard()
    for name, num, start, obj in s['decals']:
        b.put32(name)
        b.put32(num)
        b.put32(start)
        b.put32(obj)
        b.put32(-1)
    b.guard()
    for name, slot in s['ifls']:
        b.put32(name)
        b.put32(slot)
        b.put32(0)
        b.put32(0)
        b.put32(0)
    b.guard()
    for column in range(3):
        for sub in s['subshapes']:
            b.put32(sub[column])
    b.guard()
    for column in range(3, 6):
        for sub in s['subshapes']:
            b.put32(sub[column])
    b.guard()
    rotations = s['defaultRotations'] or [(0, 0, 0, 32767)] * node_count
    translations = s['defaultTranslations'] or [(0, 0, 0)] * node_count
    for q in rotations:
        for c in q:
            b.put16(c)
    for t in translations:
        for c in t:
            b.putf(c)
    if version >= 22:
        node_trans, node_rots = s['nodeTranslations'], s['nodeRotations']
    else:
        node_trans = s['nodeTranslations'] + s['groundTranslations']
        node_rots = s['nodeRotations'] + s['groundRotations']
    for t in node_trans:
        for c in t:
            b.putf(c)
    for q in node_rots:
        for c in q:
            b.put16(c)
    b.guard()
    if version >= 22:
        for v in s['uniformScales']:
            b.putf(v)
        for t in s['alignedScales']:
            for c in t:
                b.putf(c)
        for t in s['arbitraryFactors']:
            for c in t:
                b.putf(c)
        for q in s['arbitraryRotations']:
            for c in q:
                b.put16(c)
        b.guard()
    if version >= 24:
        for t in s['groundTranslations']:
            for c in t:
                b.putf(c)
        for q in s['groundRotations']:
            for c in q:
                b.put16(c)
        b.guard()
    for vis, frame, mat in states:
        b.putf(vis)
        b.put32(frame)
        b.put32(mat)
    b.guard()
    for d in decal_states:
        b.put32(d)
    b.guard()
    for state, pos in s['triggers']:
        b.put32(state)
        b.putf(pos)
    b.guard()
    for d in s['details']:
        name, sub, objdetail, size = d[:4]
        b.put32(name)
        b.put32(sub)
        b.put32(objdetail)
        b.putf(size)
        b.putf(-1.0)
        b.putf(-1.0)
        b.put32(0)
    b.guard()
    for i, mesh in enumerate(s['meshes']):
        if mesh is None:
            b.put32(4)
            continue
        b.put32(9 if damage == 'meshType9' and i == 0 else mesh.get('type', 0))
        write_mesh(b, mesh, version)
    b.guard()
    for name in s['names']:
        for ch in name.encode():
            b.put8(ch)
        b.put8(0)
    b.guard()
    if version < 23:
        first = s['detailFirstSkin'] or [0] * len(s['details'])
        nums = s['detailNumSkins'] or [0] * len(s['details'])
        for v in first:
            b.put32(v)
        for v in nums:
            b.put32(v)
        b.guard()
        for skin in s['skins']:
            write_mesh(b, dict(skin, type=1), version)
        b.guard()

    words, start16, start8, data = b.finish()
    out = bytearray()
    out += struct.pack('<I', (version & 0xFF) | ((exporter & 0xFFFF) << 16))
    out += struct.pack('<III', 0x7FFFFFFF if damage == 'hugeN' else words, start16, start8)
    out += data
    out += struct.pack('<I', len(s['sequences']))
    for seq in s['sequences']:
        write_sequence(out, seq, version, damage)
    mats = s['materials']
    out += bytes([1]) + struct.pack('<I', len(mats))
    for m in mats:
        name = m[0].encode()
        out += bytes([len(name)]) + name
    for m in mats:
        out += struct.pack('<I', m[1])
    for m in mats:
        out += struct.pack('<i', m[2] if len(m) > 2 else -1)
    for m in mats:
        out += struct.pack('<i', m[3] if len(m) > 3 else -1)
    for m in mats:
        out += struct.pack('<i', m[4] if len(m) > 4 else -1)
    for m in mats:
        out += struct.pack('<f', m[5] if len(m) > 5 else 1.0)
    if version > 20:
        for m in mats:
            out += struct.pack('<f', m[6] if len(m) > 6 else 1.0)
    return bytes(out)


# ---- fixtures ------------------------------------------------------------------------------------

def quat16(axis, angle):
    s = math.sin(angle / 2)
    q = (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(angle / 2))
    return tuple(int(c * 32767) for c in q)


def cube_mesh(material=0):
    verts = [(x, y, z) for z in (-1, 1) for y in (-1, 1) for x in (-1, 1)]
    faces = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    indices = []
    for a, b_, c, d in faces:
        indices += [a, b_, c, a, c, d]
    return {
        'verts': verts, 'tverts': [((v[0] + 1) / 2, (v[1] + 1) / 2) for v in verts],
        'norms': [tuple(c / math.sqrt(3) for c in v) for v in verts],
        'primitives': [(0, 36, material)], 'indices': indices,
        'bounds': ((-1, -1, -1), (1, 1, 1)), 'radius': 1,
    }


def cube(version=24):
    """One node, one object with a cube mesh, one material, one cyclic sequence of four key
    frames turning the node about Z, with two ground frames and a trigger."""
    keys = 4
    shape = {
        'names': ['root', 'box', 'detail0', 'spin'],
        'nodes': [(0, -1)],
        'objects': [(1, 0, 1, 0)],
        'subshapes': [(0, 0, 0, 1, 1, 0)],
        'details': [(2, 0, 0, 64.0)],
        'meshes': [cube_mesh(0)],
        'nodeRotations': [quat16((0, 0, 1), k * math.pi / 2) for k in range(keys)],
        'nodeTranslations': [(0, 0, k * 0.5) for k in range(keys)],
        'groundRotations': [quat16((0, 0, 1), 0.1), quat16((0, 0, 1), 0.2)],
        'groundTranslations': [(1, 0, 0), (2, 0, 0)],
        'triggers': [(0x80000001, 0.5)],
        'materials': [('a/b/rock.png', 0x1 | 0x2, -1, -1, -1, 1.0, 0.75)],
        'smallestVisibleSize': 64, 'smallestVisibleDL': 0,
    }
    # Versions 22 and 23 have no ground frames at all.
    ground = 0 if version in (22, 23) else 2
    if not ground:
        shape['groundRotations'], shape['groundTranslations'] = [], []
    seq = {'name': 3, 'keys': keys, 'duration': 2.0, 'flags': 0x10 | 0x20, 'rotation': [0],
           'translation': [0], 'numGround': ground, 'numTriggers': 1, 'priority': 3}
    if version >= 22:
        seq.update(baseRotation=0, baseTranslation=0, firstGround=0)
    else:
        # Old files count node states from the defaults, and ground frames sit after the
        # animated states.
        seq.update(baseRotation=1, firstGround=1 + keys)
    shape['sequences'] = [seq]
    return shape


def details_shape():
    """Three details of sizes 100, 50 and -1. The object box has a mesh at each, with 2, 3 and 0
    merge vertices; the object lid has one mesh with 1 merge vertex and none at the others."""
    def merged(count):
        return dict(cube_mesh(0), merge=list(range(count)))
    return {
        'names': ['root', 'box', 'd100', 'd50', 'dneg', 'lid'],
        'nodes': [(0, -1)], 'objects': [(1, 0, 3, 0), (5, 0, 1, 3)], 'subshapes': [(0, 0, 0, 1, 2, 0)],
        'details': [(2, 0, 0, 100.0), (3, 0, 1, 50.0), (4, 0, 2, -1.0)],
        'meshes': [merged(2), merged(3), merged(0), merged(1)], 'materials': [('rock', 3)],
    }


def billboard_shape():
    m = cube_mesh(0)
    packed = 8 | (0 << 7) | (16 << 13) | (0 << 19) | (64 << 23) | (1 << 31)
    return {
        'names': ['root', 'box', 'd0', 'bb'],
        'nodes': [(0, -1)], 'objects': [(1, 0, 1, 0)], 'subshapes': [(0, 0, 0, 1, 1, 0)],
        'details': [(2, 0, 0, 100.0), (3, -1, packed - (1 << 32), 50.0)],
        'meshes': [m], 'materials': [('rock', 3)],
    }


def translucent_shape():
    """Two subshapes; the third object of subshape 1 is its only translucent one."""
    opaque, clear = cube_mesh(0), cube_mesh(1)
    names = ['n0', 'n1', 'o0', 'o1', 'o2', 'o3', 'd0']
    return {
        'names': names, 'nodes': [(0, -1), (1, -1)],
        'objects': [(2, 0, 1, 0), (3, 1, 1, 1), (4, 1, 1, 2), (5, 1, 1, 3)],
        'subshapes': [(0, 0, 0, 1, 1, 0), (1, 1, 0, 1, 3, 0)],
        'details': [(6, 0, 0, 10.0)],
        'meshes': [opaque, opaque, opaque, clear],
        'materials': [('rock', 3), ('glass', 3 | 0x4)],
    }


def primitives_shape():
    """Mesh 0: a 2-index strip and a 6-index list. Mesh 1: a 5-index strip and a 6-index list.
    Mesh 2 shares mesh 0's vertex data. Mesh 3: a list of 7 indices (two whole triangles)."""
    verts = [(float(i), float(i % 2), 0.0) for i in range(6)]
    base = {'verts': verts, 'tverts': [(0, 0)] * 6}
    m0 = dict(base, primitives=[(0, 2, STRIP), (2, 6, 0)], indices=[0, 1, 0, 1, 2, 2, 3, 4])
    m1 = dict(base, primitives=[(0, 5, STRIP), (5, 6, 0)], indices=[0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 5])
    m2 = {'parent': 0, 'sharedVerts': 6, 'sharedTVerts': 6, 'primitives': [(0, 3, 0)],
          'indices': [0, 1, 2], 'vertsPerFrame': 6}
    m3 = dict(base, primitives=[(0, 7, 0)], indices=[0, 1, 2, 2, 3, 4, 5])
    return {
        'names': ['root', 'a', 'b', 'c', 'd', 'd0'],
        'nodes': [(0, -1)],
        'objects': [(1, 0, 1, 0), (2, 0, 1, 1), (3, 0, 1, 2), (4, 0, 1, 3)],
        'subshapes': [(0, 0, 0, 1, 4, 0)], 'details': [(5, 0, 0, 10.0)],
        'meshes': [m0, m1, m2, m3], 'materials': [('rock', 3)],
    }


def skin_mesh():
    """Three vertices on two bones; vertex 0's weights are split by vertex 1's entry."""
    identity = (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)
    shifted = (1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)
    return {
        'type': 1, 'verts': [], 'tverts': [(0, 0)] * 3, 'vertsPerFrame': 3,
        'primitives': [(0, 3, 0)], 'indices': [0, 1, 2],
        'initialVerts': [(1, 0, 0), (0, 1, 0), (0, 0, 1)],
        'initialNorms': [(0, 0, 2), (0, 3, 0), (1, 1, 0)],
        'transforms': [identity, shifted],
        'weights': [(0, 0, 0.5), (1, 0, 1.0), (0, 1, 0.25), (0, 0, 0.25), (2, 1, 1.0)],
        'nodeIndex': [0, 1],
    }


def skin_shape():
    return {
        'names': ['root', 'child', 'skin', 'd0'],
        'nodes': [(0, -1), (1, 0)],
        'defaultTranslations': [(0, 0, 0), (0, 5, 0)],
        'subshapes': [(0, 0, 0, 2, 1, 0)], 'details': [(3, 0, 0, 10.0)],
        'objects': [(2, 0, 1, 0)], 'meshes': [skin_mesh()],
        'materials': [('rock', 3)],
    }


def converted_skins_shape(node_states_first=False):
    """Three skins over two details (first skins 0 and 2, counts 2 and 1), beside one object.
    Files below version 22 count node states from the defaults (node_states_first)."""
    skin = skin_mesh()
    return {
        'names': ['root', 'child', 'box', 'd0', 'd1'],
        'nodes': [(0, -1), (1, 0)],
        'objects': [(2, 0, 1, 0)], 'meshes': [cube_mesh(0)],
        'subshapes': [(0, 0, 0, 2, 1, 0)], 'details': [(3, 0, 0, 10.0), (4, 0, 1, 5.0)],
        'skins': [skin, skin, skin], 'detailFirstSkin': [0, 2], 'detailNumSkins': [2, 1],
        'objectStates': [(1.0, 0, 0), (0.5, 0, 0), (0.25, 0, 0)],
        'sequences': [{'name': 2, 'keys': 2, 'vis': [0], 'baseObjectState': 1,
                       'baseRotation': 2 if node_states_first else 0}],
        'materials': [('rock', 3)],
    }


def sorted_shape():
    """A sorted mesh of four quads (as fans) in clusters 0 -> 1 -> 2 and, behind 0's plane, 3."""
    verts = [(float(i), 0.0, 0.0) for i in range(4)]
    mesh = {
        'type': 3, 'verts': verts, 'tverts': [(0, 0)] * 4, 'vertsPerFrame': 4,
        'primitives': [(0, 4, FAN), (0, 4, FAN), (0, 4, FAN), (0, 4, FAN)], 'indices': [0, 1, 2, 3],
        'clusters': [(0, 1, 0, 0, 1, 0, 1, 3), (1, 2, 0, 0, 1, 0, 2, 2), (2, 3, 0, 0, 1, 0, -1, -1),
                     (3, 4, 0, 0, 1, 0, -1, -1)],
        'startCluster': [0], 'firstVerts': [0], 'numVerts': [4], 'firstTVerts': [0],
        'alwaysWriteDepth': True,
    }
    return {
        'names': ['root', 'sorted', 'd0'], 'nodes': [(0, -1)], 'objects': [(1, 0, 1, 0)],
        'subshapes': [(0, 0, 0, 1, 1, 0)], 'details': [(2, 0, 0, 10.0)], 'meshes': [mesh],
        'materials': [('rock', 3)],
    }


def decal_shape():
    decal = {'type': 2, 'primitives': [(0, 3, 0)], 'indices': [0, 1, 2], 'startPrimitive': [0], 'materialIndex': 0}
    return {
        'names': ['root', 'box', 'decal', 'd0', 'd1'], 'nodes': [(0, -1)],
        'objects': [(1, 0, 2, 0)], 'decals': [(2, 2, 2, 0)],
        'subshapes': [(0, 0, 0, 1, 1, 1)], 'details': [(3, 0, 0, 10.0), (4, 0, 1, 5.0)],
        'meshes': [cube_mesh(0), None, decal, decal], 'materials': [('rock', 3)],
    }


def names_shape():
    shape = cube()
    shape['names'] = ['Root', 'box', 'detail0', 'spin', 'ROOT']
    return shape


def ifl_shape():
    return {
        'names': ['root', 'box', 'd0', 'anim.ifl', 'missing.ifl'],
        'nodes': [(0, -1)], 'objects': [(1, 0, 1, 0)], 'subshapes': [(0, 0, 0, 1, 1, 0)],
        'details': [(2, 0, 0, 10.0)], 'meshes': [cube_mesh(0)], 'ifls': [(3, 1), (4, 2)],
        'materials': [('rock', 3), ('anim.ifl', 3 | 0x08000000), ('other.ifl', 3 | 0x08000000)],
    }


def collision_shape():
    """Detail Collision-2 holds an object named Crate (reported); Collision-3 holds LOSthing (fine)."""
    m = cube_mesh(0)
    return {
        'names': ['root', 'Crate', 'LOSthing', 'detail0', 'Collision-2', 'ColBox', 'Collision-3'],
        'nodes': [(0, -1)],
        'objects': [(5, 0, 1, 0), (1, 0, 1, 1), (2, 0, 1, 2)],
        'subshapes': [(0, 0, 0, 1, 1, 0), (0, 1, 0, 0, 1, 0), (0, 2, 0, 0, 1, 0)],
        'details': [(3, 0, 0, 64.0), (4, 1, 0, -1.0), (6, 2, 0, -1.0)],
        'meshes': [m, m, m], 'materials': [('rock', 3)],
    }


def detail_map_shape():
    """Material 0 has material 1 as its detail map; details 0 and 1 draw it, detail 2 draws plain
    material 2."""
    return {
        'names': ['root', 'box', 'd0', 'd1', 'd2'],
        'nodes': [(0, -1)], 'objects': [(1, 0, 3, 0)], 'subshapes': [(0, 0, 0, 1, 1, 0)],
        'details': [(2, 0, 0, 100.0), (3, 0, 1, 50.0), (4, 0, 2, 25.0)],
        'meshes': [cube_mesh(0), cube_mesh(0), cube_mesh(2)],
        'materials': [('rock', 3, -1, -1, 1, 4.0), ('rockDetail', 3 | 0x20000000), ('sand', 3 | 0x80),
                      ('mud', 3 | 0x100)],
    }


def visibility_shape():
    """Two cubes on one node, at visibility 0.5 and 0.005."""
    m = cube_mesh(0)
    return {
        'names': ['root', 'half', 'gone', 'd0'], 'nodes': [(0, -1)],
        'objects': [(1, 0, 1, 0), (2, 0, 1, 1)], 'subshapes': [(0, 0, 0, 1, 2, 0)],
        'details': [(3, 0, 0, 10.0)], 'meshes': [m, m],
        'objectStates': [(0.5, 0, 0), (0.005, 0, 0)], 'materials': [('rock', 3)],
    }


def quad_shape(flags, upright=False):
    """One textured quad, 2 by 2 at the origin, with one material of the given flags: facing +Z,
    or upright in the XZ plane facing -Y (how billboard pictures see a shape)."""
    verts = [(-1, -1, 0), (1, -1, 0), (1, 1, 0), (-1, 1, 0)]
    if upright:
        verts = [(x, 0, y) for x, y, _ in verts]
    mesh = {'verts': verts, 'tverts': [(0, 0), (1, 0), (1, 1), (0, 1)], 'norms': [(0, 0, 1)] * 4,
            'primitives': [(0, 4, FAN)], 'indices': [0, 1, 2, 3]}
    return {
        'names': ['root', 'quad', 'd0'], 'nodes': [(0, -1)], 'objects': [(1, 0, 1, 0)],
        'subshapes': [(0, 0, 0, 1, 1, 0)], 'details': [(2, 0, 0, 10.0)], 'meshes': [mesh],
        'materials': [('tex', flags)], 'radius': 1.5,
    }


def anim_shape():
    """One node and one cube, with sequences for the animation tests (in this order):
    A rotates the node 90 degrees about Z (priority 1), B about X (priority 2), C is a blend
    sequence turning it 90 degrees about Z, D turns it about Y (priority 1, like A); T is cyclic
    with 10 key frames and triggers at 0.1 (0x80000001), 0.5 (0xC0000002) and 0.95 (0x4); V fades
    the cube from 1 to 0, W from 1 to 0.5; I animates the image-file list; Z has no length."""
    z90, x90, y90 = quat16((0, 0, 1), math.pi / 2), quat16((1, 0, 0), math.pi / 2), quat16((0, 1, 0), math.pi / 2)
    two = {'keys': 2, 'duration': 1.0}
    return {
        'names': ['root', 'box', 'd0', 'A', 'B', 'C', 'D', 'T', 'V', 'W', 'I', 'Z', 'anim.ifl'],
        'nodes': [(0, -1)], 'objects': [(1, 0, 1, 0)], 'subshapes': [(0, 0, 0, 1, 1, 0)],
        'details': [(2, 0, 0, 10.0)], 'meshes': [cube_mesh(0)],
        'nodeRotations': [z90, z90, x90, x90, z90, z90, y90, y90],
        'nodeTranslations': [(0, 0, 0)] * 8,
        'objectStates': [(1.0, 0, 0), (1.0, 0, 0), (0.0, 0, 0), (1.0, 0, 0), (0.5, 0, 0)],
        'triggers': [(0x80000001, 0.1), (0xC0000002, 0.5), (0x00000004, 0.95)],
        'ifls': [(12, 1)],
        'materials': [('rock', 3), ('anim.ifl', 3 | 0x08000000)],
        'sequences': [
            dict(two, name=3, priority=1, rotation=[0], translation=[0], baseRotation=0, baseTranslation=0),
            dict(two, name=4, priority=2, rotation=[0], translation=[0], baseRotation=2, baseTranslation=2),
            dict(two, name=5, flags=0x8, rotation=[0], baseRotation=4),
            dict(two, name=6, priority=1, rotation=[0], translation=[0], baseRotation=6, baseTranslation=6),
            {'name': 7, 'keys': 10, 'duration': 1.0, 'flags': 0x10 | 0x20, 'firstTrigger': 0, 'numTriggers': 3},
            dict(two, name=8, vis=[0], baseObjectState=1),
            dict(two, name=9, vis=[0], baseObjectState=3),
            {'name': 10, 'keys': 1, 'duration': 1.0, 'ifl': [0], 'flags': 0x10},
            {'name': 11, 'keys': 2, 'duration': 0.0, 'flags': 0x10 | 0x20, 'numTriggers': 3,
             'rotation': [0], 'baseRotation': 0},
        ],
    }


def bench_skin_shape(count):
    """A skin of `count` vertices in a strip-like grid over 4 bones on a chain of 4 nodes (for the
    benchmarks; not a test fixture)."""
    side = int(math.sqrt(count))
    verts = [((i % side) / side, (i // side) / side, 0.0) for i in range(count)]
    indices = []
    for y in range(side - 1):
        for x in range(side - 1):
            a = y * side + x
            indices += [a, a + 1, a + side, a + 1, a + side + 1, a + side]
    identity = (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)
    weights = []
    for v in range(count):
        bone = v % 4
        weights += [(v, bone, 0.75), (v, (bone + 1) % 4, 0.25)]
    mesh = {'type': 1, 'verts': [], 'tverts': [(v[0], v[1]) for v in verts], 'vertsPerFrame': count,
            'primitives': [(0, len(indices), 0)], 'indices': indices, 'initialVerts': verts,
            'initialNorms': [(0, 0, 1)] * count, 'transforms': [identity] * 4, 'weights': weights,
            'nodeIndex': [0, 1, 2, 3]}
    return {
        'names': ['n0', 'n1', 'n2', 'n3', 'skin', 'd0'],
        'nodes': [(0, -1), (1, 0), (2, 1), (3, 2)],
        'defaultRotations': [quat16((0, 0, 1), 0.1 * i) for i in range(4)],
        'defaultTranslations': [(0, 0, 0), (0.1, 0, 0), (0.1, 0, 0), (0.1, 0, 0)],
        'objects': [(4, -1, 1, 0)], 'meshes': [mesh], 'subshapes': [(0, 0, 0, 4, 1, 0)],
        'details': [(5, 0, 0, 100.0)], 'materials': [('rock', 3)],
    }


def bench_anim_shape(nodes, keys=8):
    """A chain of `nodes` nodes with three sequences animating every node's rotation and
    translation over `keys` key frames; the third is a blend sequence (for the benchmarks)."""
    names = ['n%d' % i for i in range(nodes)] + ['d0', 'A', 'B', 'C']
    rotations, translations = [], []
    for s_ in range(3):
        for n in range(nodes):
            for k in range(keys):
                rotations.append(quat16((s_ == 0, s_ == 1, s_ == 2 or n % 2), 0.05 * (k + n + 1)))
                translations.append((0.01 * k, 0.1, 0.0))
    seqs = []
    for s_ in range(3):
        seqs.append({'name': nodes + 1 + s_, 'keys': keys, 'duration': 2.0, 'flags': 0x10 | (0x8 if s_ == 2 else 0),
                     'rotation': list(range(nodes)), 'translation': list(range(nodes)),
                     'baseRotation': s_ * nodes * keys, 'baseTranslation': s_ * nodes * keys})
    return {
        'names': names, 'nodes': [(i, i - 1) for i in range(nodes)],
        'nodeRotations': rotations, 'nodeTranslations': translations,
        'subshapes': [(0, 0, 0, nodes, 0, 0)], 'details': [(nodes, 0, 0, 100.0)],
        'sequences': seqs, 'materials': [],
    }


# ---- files of version 18 and below: counted arrays in one stream ------------------------------------

def write_old_mesh(out, mesh, version, with_type=True):
    kind = mesh.get('type', 0) if mesh is not None else 4
    if with_type:
        out += struct.pack('<I', kind)
    if kind == 4:
        return
    verts = mesh.get('verts', [])
    tverts = mesh.get('tverts', [])
    norms = mesh.get('norms', [(0, 0, 1)] * len(verts))
    out += struct.pack('<ii', mesh.get('numFrames', 1), mesh.get('numMatFrames', 1))
    out += struct.pack('<I', len(verts))
    for v in verts:
        out += struct.pack('<3f', *v)
    out += struct.pack('<I', len(tverts))
    for t in tverts:
        out += struct.pack('<2f', *t)
    out += struct.pack('<I', len(norms))
    for n in norms:
        out += struct.pack('<3f', *n)
    prims = mesh.get('primitives', [])
    out += struct.pack('<I', len(prims))
    for start, count, mat in prims:
        out += struct.pack('<hhI' if version >= 18 else '<IiI', start, count, mat)
    indices = mesh.get('indices', [])
    out += struct.pack('<I', len(indices))
    for i in indices:
        out += struct.pack('<H' if version >= 18 else '<I', i)
    out += struct.pack('<iI', mesh.get('vertsPerFrame', len(verts)), mesh.get('flags', 0))
    if kind == 1:
        iv = mesh.get('initialVerts', [])
        out += struct.pack('<I', len(iv))
        for v in iv:
            out += struct.pack('<3f', *v)
        inorms = mesh.get('initialNorms', [(0, 0, 1)] * len(iv))
        out += struct.pack('<I', len(inorms))
        for n in inorms:
            out += struct.pack('<3f', *n)
        transforms = mesh.get('transforms', [])
        out += struct.pack('<I', len(transforms))
        for t in transforms:
            out += struct.pack('<16f', *t)
        weights = mesh.get('weights', [])
        out += struct.pack('<I', len(weights))
        for v, _, _ in weights:
            out += struct.pack('<i', v)
        out += struct.pack('<I', len(weights))
        for _, bone, _ in weights:
            out += struct.pack('<i', bone)
        nodes = mesh.get('nodeIndex', [])
        out += struct.pack('<I', len(nodes))
        for n in nodes:
            out += struct.pack('<i', n)
        out += struct.pack('<I', len(weights))
        for _, _, w in weights:
            out += struct.pack('<f', w)
    elif kind == 3:
        clusters = mesh.get('clusters', [])
        out += struct.pack('<I', len(clusters))
        for c in clusters:
            out += struct.pack('<ii4fii', *c)
        for key in ('startCluster', 'firstVerts', 'numVerts', 'firstTVerts'):
            values = mesh.get(key, [])
            out += struct.pack('<I', len(values))
            for v in values:
                out += struct.pack('<i', v)
        out += bytes([1 if mesh.get('alwaysWriteDepth') else 0])
    elif kind == 2:
        starts = mesh.get('startPrimitive', [0])
        out += struct.pack('<I', mesh.get('frameCount', len(starts)))
        for first in starts:
            out += struct.pack('<i', first)
        if version >= 17:
            # Two runs of words, each closed by a 0 word, that readers drop.
            for run in mesh.get('droppedRuns', ([], [])):
                for word in run:
                    out += struct.pack('<I', word)
                out += struct.pack('<I', 0)
        out += struct.pack('<i', mesh.get('materialIndex', 0))


def write_old_shape(shape, version, exporter=0, old_keyframes=()):
    """A file of version 16 to 18. Node states hold the defaults, then the animated states, then
    the ground frames; sequences give base rotations counted from the defaults (as in version 21).
    Below version 17 each sequence names its first key-frame record (`firstKeyframe`) and the
    records give where its node, object and decal states start (in key-frame order)."""
    s = default_shape()
    s.update(shape)
    out = bytearray(struct.pack('<I', (version & 0xFF) | ((exporter & 0xFFFF) << 16)))
    out += struct.pack('<2f3f6f', s['radius'], s['tubeRadius'], *s['center'], *s['bounds'][0], *s['bounds'][1])
    out += struct.pack('<I', len(s['nodes']))
    for name, parent in s['nodes']:
        out += struct.pack('<ii', name, parent)
        if version < 17:
            out += b'\0'
    out += struct.pack('<I', len(s['objects']))
    for name, node, num, start in s['objects']:
        out += struct.pack('<4i', name, num, start, node)
    out += struct.pack('<I', len(s['decals']))
    for name, num, start, obj in s['decals']:
        out += struct.pack('<4i', name, num, start, obj)
    out += struct.pack('<I', len(s['ifls']))
    for name, slot in s['ifls']:
        out += struct.pack('<2i', name, slot)
    subs = s['subshapes']
    out += struct.pack('<I', len(subs))
    for column in range(3):
        if column:
            out += struct.pack('<I', len(subs))
        for sub in subs:
            out += struct.pack('<i', sub[column])
    if version < 17:
        out += struct.pack('<I', len(old_keyframes))
        for record in old_keyframes:
            out += struct.pack('<3i', *record)
    node_count = len(s['nodes'])
    rotations = (s['defaultRotations'] or [(0, 0, 0, 32767)] * node_count) + s['nodeRotations'] + s['groundRotations']
    translations = ((s['defaultTranslations'] or [(0, 0, 0)] * node_count) + s['nodeTranslations'] +
                    s['groundTranslations'])
    out += struct.pack('<I', len(rotations))
    for q, t in zip(rotations, translations):
        out += struct.pack('<4h3f', *q, *t)
    states = s['objectStates'] if s['objectStates'] is not None else [(1.0, 0, 0)] * len(s['objects'])
    out += struct.pack('<I', len(states))
    for vis, frame, mat in states:
        out += struct.pack('<fii', vis, frame, mat)
    decal_states = s['decalStates'] if s['decalStates'] is not None else [0] * len(s['decals'])
    out += struct.pack('<I', len(decal_states))
    for d in decal_states:
        out += struct.pack('<i', d)
    out += struct.pack('<I', len(s['triggers']))
    for state, pos in s['triggers']:
        out += struct.pack('<If', state, pos)
    out += struct.pack('<I', len(s['details']))
    for d in s['details']:
        out += struct.pack('<3if', *d[:4])
    out += struct.pack('<I', len(s['sequences']))
    for seq in s['sequences']:
        if version < 17:
            write_old_sequence(out, seq, version)
        else:
            write_sequence(out, seq, version)
    meshes = s['meshes']
    out += struct.pack('<I', len(meshes))
    for mesh in meshes:
        write_old_mesh(out, mesh, version)
    out += struct.pack('<I', len(s['names']))
    for name in s['names']:
        write_name(out, name)
    mats = s['materials']
    out += struct.pack('<I', 1 if mats else 0)
    if mats:
        out += bytes([1]) + struct.pack('<I', len(mats))
        for m in mats:
            name = m[0].encode()
            out += bytes([len(name)]) + name
        for m in mats:
            out += struct.pack('<I', m[1])
        for index in (2, 3, 4):
            for m in mats:
                out += struct.pack('<i', m[index] if len(m) > index else -1)
        for m in mats:
            out += struct.pack('<f', m[5] if len(m) > 5 else 1.0)
    skins = s['skins']
    out += struct.pack('<I', len(skins))
    for skin in skins:
        write_old_mesh(out, dict(skin, type=1), version, with_type=False)
    if skins:
        out += struct.pack('<I', len(skins))
        for first in s['detailFirstSkin']:
            out += struct.pack('<i', first)
    return bytes(out)


def write_old_sequence(out, seq, version, with_name=True):
    """A sequence of version 16 and below: the first key frame (`firstKeyframe`, an index into
    the old key-frame records) and the end instead of the key count; fields and sets that later
    versions added are absent, and two sets are written that readers drop."""
    flags = seq.get('flags', 0)
    if with_name:
        out += struct.pack('<i', seq['name'])
    first = seq.get('firstKeyframe', 0)
    out += struct.pack('<ii', first, first + seq.get('keys', 1))
    out += struct.pack('<f', seq.get('duration', 1.0))
    out += bytes([1 if flags & 0x8 else 0, 1 if flags & 0x10 else 0, 1 if flags & 0x20 else 0])
    out += struct.pack('<iii', seq.get('priority', 0), seq.get('firstGround', 0), seq.get('numGround', 0))
    out += struct.pack('<iii', seq.get('baseRotation', 0), seq.get('baseObjectState', 0),
                       seq.get('baseDecalState', 0))
    if version >= 9:
        out += struct.pack('<ii', seq.get('firstTrigger', 0), seq.get('numTriggers', 0))
    if version >= 8:
        out += struct.pack('<f', seq.get('toolBegin', 0.0))
    write_set(out, seq.get('rotation', []))
    write_set(out, [])
    if version >= 11:
        write_set(out, seq.get('decal', []))
    if version >= 6:
        write_set(out, seq.get('ifl', []))
    write_set(out, seq.get('vis', []))
    write_set(out, seq.get('frame', []))
    write_set(out, seq.get('matFrame', []))
    write_set(out, [])


def old_decal_shape(damage=None):
    """The decal shape of the current versions in the old layout: two decal meshes on the cube,
    the first of one frame, the second of two frames carrying vertices of its own (which the
    current layout has no room for), each with two runs of words readers drop."""
    first = {'type': 2, 'primitives': [(0, 3, 0)], 'indices': [0, 1, 2], 'startPrimitive': [0],
             'materialIndex': 0, 'droppedRuns': ([5, 6], [7])}
    second = {'type': 2, 'primitives': [(0, 3, 0), (3, 3, STRIP)], 'indices': [4, 5, 6, 6, 7, 4],
              'startPrimitive': [0, 1], 'materialIndex': 1, 'droppedRuns': ([], [0xFFFFFFFF]),
              'verts': [(1, 2, 3), (4, 5, 6)], 'tverts': [(0, 0), (1, 1)]}
    if damage == 'hugeFrames':
        second['frameCount'] = 0x7FFFFFFF
    return dict(decal_shape(), meshes=[cube_mesh(0), None, first, second],
                materials=[('rock', 3), ('scorch', 3 | 0x4)])


def old_sequence_base_shape():
    """Two nodes with a sequence of their own (three rotations and translations), five object
    states and one trigger: the shape that old sequence files are added to."""
    return {
        'names': ['root', 'arm', 'box', 'd0', 'wave'],
        'nodes': [(0, -1), (1, 0)], 'objects': [(2, 0, 1, 0)], 'subshapes': [(0, 0, 0, 2, 1, 0)],
        'details': [(3, 0, 0, 10.0)], 'meshes': [cube_mesh(0)], 'materials': [('rock', 3)],
        'nodeRotations': [quat16((1, 0, 0), a) for a in (0.7, 0.8, 0.9)],
        'nodeTranslations': [(9, 0, 0)] * 3,
        'objectStates': [(1.0, 0, 0), (1.0, 0, 0), (0.5, 0, 0), (0.25, 0, 0), (0.0, 0, 0)],
        'triggers': [(1, 0.5)],
        'sequences': [{'name': 4, 'keys': 3, 'rotation': [0], 'translation': [0]}],
    }


def write_old_sequence_file(nodes, sequences, states, old_keyframes, exported_object_states,
                            triggers=(), version=16, damage=None):
    """A sequence file of version 16 and below: node states as rotation and translation pairs in
    key-frame order, with the old key-frame records saying where each key frame's node, object
    and decal states start (node states counted in this file's list, object states in the
    exporting shape's)."""
    out = bytearray(struct.pack('<I', version))
    out += struct.pack('<I', len(nodes))
    for name in nodes:
        write_name(out, name)
    out += struct.pack('<II', len(nodes), exported_object_states)
    out += struct.pack('<I', 0x7FFFFFFF if damage == 'hugeKeyframes' else len(old_keyframes))
    for record in old_keyframes:
        out += struct.pack('<3i', *record)
    out += struct.pack('<I', 0x7FFFFFFF if damage == 'hugeStates' else len(states))
    for q, t in states:
        out += struct.pack('<4h3f', *q, *t)
    out += struct.pack('<II', 0, len(sequences))
    for seq in sequences:
        write_name(out, seq['name'])
        write_old_sequence(out, seq, version, with_name=False)
    if version >= 9:
        out += struct.pack('<I', len(triggers))
        for state, pos in triggers:
            out += struct.pack('<If', state, pos)
    return bytes(out)


def swing_sequence_file(version=16, damage=None, first_keyframe=0):
    """Two sequences. swing turns root and arm over two key frames, written in key-frame order
    (root 0.1, arm 0.2, root 0.3, arm 0.4 about Z), fades the box over two object states and has
    one trigger; pose holds arm at 0.5. The exporting shape had three object states."""
    states = [(quat16((0, 0, 1), a), (0, 0, z)) for a, z in ((0.1, 1), (0.2, 2), (0.3, 3), (0.4, 4), (0.5, 5))]
    records = [(0, 1, 0), (2, 2, 0), (4, 0, 0)]
    swing = {'name': 'swing', 'keys': 2, 'duration': 2.0, 'flags': 0x10, 'rotation': [0, 1], 'vis': [0],
             'firstKeyframe': first_keyframe, 'firstTrigger': 0, 'numTriggers': 1 if version >= 9 else 0}
    pose = {'name': 'pose', 'keys': 1, 'rotation': [1], 'firstKeyframe': 2}
    return write_old_sequence_file(['root', 'arm'], [swing, pose], states, records, 3,
                                   triggers=[(2, 0.25)], version=version, damage=damage)


def old_details_shape():
    m = cube_mesh(0)
    return {
        'names': ['root', 'box', 'd40', 'd20', 'dneg'],
        'nodes': [(0, -1)], 'objects': [(1, 0, 3, 0)], 'subshapes': [(0, 0, 0, 1, 1, 0)],
        'details': [(2, 0, 0, 40.0), (3, 0, 1, 20.0), (4, 0, 2, -1.0)],
        'meshes': [m, m, m],
        'materials': [('clear', 0x4), ('wrapped', 0x4 | 0x1), ('solid', 0)],
    }


def old_keyframe_shape():
    """Two nodes turned by one sequence of two key frames, stored in key-frame order in version
    16 (node 0 frame 0, node 1 frame 0, node 0 frame 1, node 1 frame 1)."""
    q = [quat16((0, 0, 1), a) for a in (0.1, 0.2, 0.3, 0.4)]
    shape = {
        'names': ['root', 'arm', 'box', 'd0', 'swing'],
        'nodes': [(0, -1), (1, 0)], 'objects': [(2, 0, 1, 0)], 'subshapes': [(0, 0, 0, 2, 1, 0)],
        'details': [(3, 0, 0, 10.0)], 'meshes': [cube_mesh(0)], 'materials': [('rock', 3)],
        'nodeRotations': q, 'nodeTranslations': [(0, 0, 0)] * 4,
        'sequences': [{'name': 4, 'keys': 2, 'rotation': [0, 1], 'firstKeyframe': 0}],
    }
    return shape


def write_name(out, name):
    data = name.encode()
    out += struct.pack('<I', len(data)) + data


def write_sequence_file(nodes, sequences, rotations=(), translations=(), triggers=(), version=24,
                        version_word=None):
    """A sequence file: the node names its sets count, the key-frame data, the sequences (each
    named by text) and the triggers."""
    out = bytearray(struct.pack('<I', version if version_word is None else version_word))
    out += struct.pack('<I', len(nodes))
    for name in nodes:
        write_name(out, name)
    out += struct.pack('<II', len(nodes), 0)
    out += struct.pack('<I', len(rotations))
    for q in rotations:
        out += struct.pack('<4h', *q)
    out += struct.pack('<I', len(translations))
    for t in translations:
        out += struct.pack('<3f', *t)
    out += struct.pack('<I', 0)  # uniform scales
    out += struct.pack('<I', 0)  # aligned scales
    out += struct.pack('<I', 0)  # arbitrary scales
    out += struct.pack('<I', 0)  # ground frames
    out += struct.pack('<II', 0, len(sequences))
    for seq in sequences:
        write_name(out, seq['name'])
        write_sequence(out, seq, version, with_name=False)
    out += struct.pack('<I', len(triggers))
    for state, pos in triggers:
        out += struct.pack('<If', state, pos)
    return bytes(out)


def run_sequence_file(nodes=('root',)):
    """Turns the named nodes about Z over two key frames, with one trigger at the middle."""
    z90 = quat16((0, 0, 1), math.pi / 2)
    count = len(nodes)
    seq = {'name': 'run', 'keys': 2, 'duration': 1.0, 'flags': 0x10 | 0x20,
           'rotation': list(range(count)), 'translation': list(range(count)),
           'numTriggers': 1, 'firstTrigger': 0}
    return write_sequence_file(list(nodes), [seq], rotations=[(0, 0, 0, 32767), z90] * count,
                               translations=[(0, 0, 0), (0, 0, 1)] * count, triggers=[(0x80000002, 0.5)])


def two_roots_shape():
    shape = cube()
    shape['names'] = ['root', 'box', 'detail0', 'spin', 'arm']
    shape['nodes'] = [(0, -1), (4, 0), (0, 1)]
    shape['subshapes'] = [(0, 0, 0, 3, 1, 0)]
    shape['sequences'] = []
    shape['nodeRotations'], shape['nodeTranslations'] = [], []
    shape['groundRotations'], shape['groundTranslations'], shape['triggers'] = [], [], []
    return shape


def big_index_shape():
    """A list of 33,000 indices, then a strip of 4 that starts beyond 32,767."""
    verts = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 0)]
    indices = [0, 1, 2] * 11000 + [0, 1, 2, 3]
    mesh = {'verts': verts, 'tverts': [(0, 0)] * 4, 'primitives': [(0, 33000, 0), (33000, 4, STRIP)],
            'indices': indices}
    return {
        'names': ['root', 'big', 'd0'], 'nodes': [(0, -1)], 'objects': [(1, 0, 1, 0)],
        'subshapes': [(0, 0, 0, 1, 1, 0)], 'details': [(2, 0, 0, 10.0)], 'meshes': [mesh],
        'materials': [('rock', 3)],
    }


def parent_not_yet_read():
    shape = primitives_shape()
    m0, m1, m2, m3 = shape['meshes']
    shape['meshes'] = [dict(m2, parent=1), m1, m0, m3]
    return shape


FIXTURES = {
    'cube.dts': lambda: write_shape(cube(24), 24, exporter=0x7B),
    'cube_v23.dts': lambda: write_shape(cube(23), 23),
    'cube_v22.dts': lambda: write_shape(cube(22), 22),
    'cube_v21.dts': lambda: write_shape(cube(21), 21),
    'cube_v20.dts': lambda: write_shape(cube(20), 20),
    'cube_v19.dts': lambda: write_shape(cube(19), 19),
    'cube_v25.dts': lambda: write_shape(cube(24), 25),
    'cube_exporter_minus1.dts': lambda: write_shape(cube(24), 24, exporter=0xFFFF),
    'details.dts': lambda: write_shape(details_shape()),
    'billboard.dts': lambda: write_shape(billboard_shape()),
    'translucent.dts': lambda: write_shape(translucent_shape()),
    'primitives.dts': lambda: write_shape(primitives_shape()),
    'skin.dts': lambda: write_shape(skin_shape()),
    'skins_converted_v22.dts': lambda: write_shape(converted_skins_shape(), 22),
    'skins_converted_v21.dts': lambda: write_shape(converted_skins_shape(True), 21),
    'sorted.dts': lambda: write_shape(sorted_shape()),
    'decal.dts': lambda: write_shape(decal_shape()),
    'names.dts': lambda: write_shape(names_shape()),
    'ifl.dts': lambda: write_shape(ifl_shape()),
    'collision.dts': lambda: write_shape(collision_shape()),
    'detailmap.dts': lambda: write_shape(detail_map_shape()),
    'visibility.dts': lambda: write_shape(visibility_shape()),
    'quad_plain.dts': lambda: write_shape(quad_shape(3)),
    'quad_additive.dts': lambda: write_shape(quad_shape(3 | 0x4 | 0x8)),
    'quad_subtractive.dts': lambda: write_shape(quad_shape(3 | 0x4 | 0x10)),
    'anim.dts': lambda: write_shape(anim_shape()),
    'bigindex.dts': lambda: write_shape(big_index_shape()),
    'cube_v18.dts': lambda: write_old_shape(cube(21), 18),
    'cube_v17.dts': lambda: write_old_shape(cube(21), 17),
    'skins_converted_v18.dts': lambda: write_old_shape(converted_skins_shape(True), 18),
    'old_details_v18.dts': lambda: write_old_shape(old_details_shape(), 18, exporter=100),
    'old_details_new_exporter_v18.dts': lambda: write_old_shape(old_details_shape(), 18, exporter=120),
    'keyframes_v16.dts': lambda: write_old_shape(old_keyframe_shape(), 16, old_keyframes=[(2, 1, 0), (4, 1, 0)]),
    'decal_v18.dts': lambda: write_old_shape(old_decal_shape(), 18),
    'decal_v17.dts': lambda: write_old_shape(old_decal_shape(), 17),
    'decal_v16.dts': lambda: write_old_shape(old_decal_shape(), 16),
    'oldseqbase.dts': lambda: write_shape(old_sequence_base_shape()),
    'swing_v16.seq': lambda: swing_sequence_file(16),
    'swing_v8.seq': lambda: swing_sequence_file(8),
    'run.seq': lambda: run_sequence_file(),
    'walk.seq': lambda: run_sequence_file(),
    'tworoots.dts': lambda: write_shape(two_roots_shape()),
    'tworoots.seq': lambda: run_sequence_file(('root', 'root')),
    'ghost.seq': lambda: run_sequence_file(('root', 'ghost')),
    'newer.seq': lambda: write_sequence_file(['root'], [], version_word=0x00010018),
    'quad_upright.dts': lambda: write_shape(quad_shape(3 | 0x4, upright=True)),
    # Damaged files the reader must refuse.
    'bad_hugeN.dts': lambda: write_shape(cube(), damage='hugeN'),
    'bad_setWordCount7.dts': lambda: write_shape(cube(), damage='setWordCount7'),
    'bad_meshType9.dts': lambda: write_shape(cube(), damage='meshType9'),
    'bad_indexPastVerts.dts': lambda: write_shape(dict(cube(), meshes=[dict(cube_mesh(0), indices=[0] * 35 + [8])])),
    'bad_countBeyondPart.dts': lambda: write_shape(cube(), damage='nodeCount'),
    'bad_meshRange.dts': lambda: write_shape(dict(cube(), objects=[(1, 0, 1000, 0)])),
    'bad_parentNotYetRead.dts': lambda: write_shape(parent_not_yet_read()),
    'bad_materialIndex.dts': lambda: write_shape(dict(cube(), meshes=[cube_mesh(5)])),
    'bad_nodeParent.dts': lambda: write_shape(dict(cube(), nodes=[(0, 7)])),
    'bad_nameIndex.dts': lambda: write_shape(dict(cube(), objects=[(9, 0, 1, 0)])),
    'bad_decalFrames_v18.dts': lambda: write_old_shape(old_decal_shape('hugeFrames'), 18),
    'bad_hugeKeyframes_v16.seq': lambda: swing_sequence_file(damage='hugeKeyframes'),
    'bad_hugeStates_v16.seq': lambda: swing_sequence_file(damage='hugeStates'),
    'bad_firstKeyframe_v16.seq': lambda: swing_sequence_file(first_keyframe=7),
}


def main(args):
    out = args[0]
    os.makedirs(out, exist_ok=True)
    for name, make in FIXTURES.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(make())


if __name__ == '__main__':
    main(sys.argv[1:])
