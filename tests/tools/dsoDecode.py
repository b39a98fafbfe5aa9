#!/usr/bin/env python3
"""Independent reader of compiled-script files (".dso", version 41).

Decodes each file given, checks its structure and prints a listing:

    dsoDecode.py FILE...          check every file; print one summary line each
    dsoDecode.py --list FILE      print the tables, the disassembly, the line pairs and identifiers

Checks: the version word; every size and count fits the bytes left; no bytes after the
identifier table; every instruction is known and whole; jumps land on instructions; text
offsets fall inside the table in use (function tables inside function bodies), tagged texts
with 7 bytes of room; number indexes inside theirs; identifier uses sit on name operands and
every name operand that must hold a name has one; line pairs sit on instructions, in code order;
the code ends with Return. Exit status 0 when every file passes, 1 otherwise.

Written apart from the engine's own reader so that the two can check each other.
"""

import struct
import sys

VERSION = 41

# name, operand kinds. Kinds: v value, n name, o optional name, j jump target, s text offset,
# t tagged text offset, f number index, c call type. DeclareFunction's argument names follow its
# six operands.
OPCODES = [
    ("DeclareFunction", "noovjv"), ("CreateObject", "nvvvj"), ("AddObject", "v"), ("EndObject", "v"),
    ("JumpIfFloatZero", "j"), ("JumpIfIntZero", "j"), ("JumpIfFloatNonZero", "j"),
    ("JumpIfIntNonZero", "j"), ("JumpIfIntZeroKeep", "j"), ("JumpIfIntNonZeroKeep", "j"),
    ("Jump", "j"), ("Return", ""), ("CompareEqual", ""), ("CompareGreater", ""),
    ("CompareGreaterEqual", ""), ("CompareLess", ""), ("CompareLessEqual", ""),
    ("CompareNotEqual", ""), ("BitXor", ""), ("Modulo", ""), ("BitAnd", ""), ("BitOr", ""),
    ("LogicalNot", ""), ("LogicalNotFloat", ""), ("Complement", ""), ("ShiftRight", ""),
    ("ShiftLeft", ""), ("LogicalAnd", ""), ("LogicalOr", ""), ("Add", ""), ("Subtract", ""),
    ("Multiply", ""), ("Divide", ""), ("Negate", ""), ("SelectVariable", "n"),
    ("SelectVariableCreate", "n"), ("SelectArrayVariable", ""), ("SelectArrayVariableCreate", ""),
    ("LoadVariableInt", ""), ("LoadVariableFloat", ""), ("LoadVariableText", ""),
    ("StoreVariableInt", ""), ("StoreVariableFloat", ""), ("StoreVariableText", ""),
    ("SelectObject", ""), ("SelectNewObject", ""), ("FindInternalChild", "v"),
    ("SelectField", "n"), ("SelectFieldIndex", ""), ("LoadFieldInt", ""), ("LoadFieldFloat", ""),
    ("LoadFieldText", ""), ("StoreFieldInt", ""), ("StoreFieldFloat", ""), ("StoreFieldText", ""),
    ("TextToInt", ""), ("TextToFloat", ""), ("TextToNone", ""), ("FloatToInt", ""),
    ("FloatToText", ""), ("FloatToNone", ""), ("IntToFloat", ""), ("IntToText", ""),
    ("IntToNone", ""), ("LoadImmediateInt", "v"), ("LoadImmediateFloat", "f"), ("TagToText", "t"),
    ("LoadImmediateText", "s"), ("DocText", "s"), ("LoadIdentifier", "n"),
    ("CallResolve", "noc"), ("Call", "noc"), ("AdvanceText", ""), ("AdvanceTextChar", "v"),
    ("AdvanceTextComma", ""), ("AdvanceTextNul", ""), ("RewindText", ""),
    ("TerminateRewindText", ""), ("CompareText", ""), ("PushArgument", ""),
    ("PushArgumentFrame", ""),
]
RETURN = 11


class Bad(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def left(self):
        return len(self.data) - self.pos

    def take(self, n, what):
        if n > self.left():
            raise Bad("%s: needs %d bytes, %d left" % (what, n, self.left()))
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def u32(self, what):
        return struct.unpack("<I", self.take(4, what))[0]


def text_at(table, offset):
    end = table.index(b"\0", offset)
    return table[offset:end].decode("latin-1")


def decode(data):
    r = Reader(data)
    if r.u32("version") != VERSION:
        raise Bad("version is not %d" % VERSION)
    image = {}
    for which in ("globalStrings", "functionStrings"):
        size = r.u32(which + " size")
        table = r.take(size, which)
        if size and table[-1] != 0:
            raise Bad(which + " not terminated")
        image[which] = table
    for which in ("globalFloats", "functionFloats"):
        count = r.u32(which + " count")
        image[which] = list(struct.unpack("<%dd" % count, r.take(8 * count, which)))
    code_size = r.u32("code size")
    pair_count = r.u32("line pair count")
    code = []
    for _ in range(code_size):
        byte = r.take(1, "code")[0]
        code.append(r.u32("code word") if byte == 0xFF else byte)
    pairs = [(r.u32("line"), r.u32("line ip")) for _ in range(pair_count)]
    idents = []
    for _ in range(r.u32("identifier count")):
        offset = r.u32("identifier offset")
        uses = r.u32("identifier uses")
        ips = [r.u32("identifier ip") for _ in range(uses)]
        if offset >= len(image["globalStrings"]):
            raise Bad("identifier offset %d outside the strings" % offset)
        idents.append((offset, ips))
    if r.left():
        raise Bad("%d bytes after the identifier table" % r.left())
    image.update(code=code, pairs=pairs, idents=idents)
    check(image)
    return image


def walk(code):
    """Yields (ip, opcode, operand kinds) for each instruction."""
    ip = 0
    while ip < len(code):
        op = code[ip]
        if op >= len(OPCODES):
            raise Bad("unknown opcode %d at %d" % (op, ip))
        kinds = OPCODES[op][1]
        if op == 0:
            if ip + 6 >= len(code):
                raise Bad("declaration at %d runs past the code" % ip)
            kinds += "n" * code[ip + 6]
        if ip + 1 + len(kinds) > len(code):
            raise Bad("instruction at %d runs past the code" % ip)
        yield ip, op, kinds
        ip += 1 + len(kinds)


def check(image):
    code = image["code"]
    if not code:
        raise Bad("no code")
    named = {}
    for offset, ips in image["idents"]:
        for ip in ips:
            if ip >= len(code):
                raise Bad("identifier use %d outside the code" % ip)
            named[ip] = offset
    starts = set()
    function_end = 0
    instructions = list(walk(code))
    for ip, op, kinds in instructions:
        starts.add(ip)
    last_ip, last_op, _ = instructions[-1]
    if last_op != RETURN or last_ip != len(code) - 1:
        raise Bad("code does not end with Return")
    for ip, op, kinds in instructions:
        in_function = ip < function_end
        strings = image["functionStrings" if in_function else "globalStrings"]
        floats = image["functionFloats" if in_function else "globalFloats"]
        if op == 0:
            function_end = code[ip + 5]
        if ip in named:
            raise Bad("identifier use on the instruction at %d" % ip)
        for i, kind in enumerate(kinds):
            at = ip + 1 + i
            value = code[at]
            if at in named and kind not in "no":
                raise Bad("identifier use on a value operand at %d" % at)
            if kind == "n" and at not in named:
                raise Bad("name operand without identifier at %d" % at)
            if kind == "o" and at not in named and value != 0:
                raise Bad("optional name operand holds %d at %d" % (value, at))
            if kind == "j" and value not in starts:
                raise Bad("jump at %d to %d is not an instruction" % (ip, value))
            if kind == "s" and value >= len(strings):
                raise Bad("text offset %d outside its table at %d" % (value, at))
            if kind == "t" and value + 7 > len(strings):
                raise Bad("tagged text offset %d without room at %d" % (value, at))
            if kind == "f" and value >= len(floats):
                raise Bad("number index %d outside its table at %d" % (value, at))
            if kind == "c" and value > 2:
                raise Bad("call type %d at %d" % (value, at))
    previous = 0
    for line, ip in image["pairs"]:
        if ip not in starts:
            raise Bad("line pair ip %d is not an instruction" % ip)
        if ip < previous:
            raise Bad("line pairs out of order at ip %d" % ip)
        previous = ip


def listing(image):
    out = []
    for which in ("globalStrings", "functionStrings"):
        table = image[which]
        # Non-empty texts at the offsets where they start (reserved bytes are zeros).
        texts = ["%d:%r" % (offset, text_at(table, offset)) for offset in range(len(table))
                 if table[offset] and (offset == 0 or table[offset - 1] == 0)]
        out.append("%s (%d bytes) %s" % (which, len(table), " ".join(texts)))
    for which in ("globalFloats", "functionFloats"):
        out.append("%s %s" % (which, " ".join("%g" % f for f in image[which])))
    names = {}
    for offset, ips in image["idents"]:
        for ip in ips:
            names[ip] = text_at(image["globalStrings"], offset)
    code = image["code"]
    function_end = 0
    for ip, op, kinds in walk(code):
        strings = image["functionStrings" if ip < function_end else "globalStrings"]
        if op == 0:
            function_end = code[ip + 5]
        parts = []
        for i, kind in enumerate(kinds):
            at = ip + 1 + i
            if kind in "no":
                parts.append(names.get(at, "<none>"))
            elif kind in "st":
                parts.append(repr(text_at(strings, code[at])))
            elif kind == "j":
                parts.append("@%d" % code[at])
            else:
                parts.append(str(code[at]))
        out.append("%5d: %s %s" % (ip, OPCODES[op][0], ", ".join(parts)))
    out.append("lines " + " ".join("%d@%d" % pair for pair in image["pairs"]))
    out.append("identifiers " + " ".join(
        "%s%s" % (text_at(image["globalStrings"], offset), ips) for offset, ips in image["idents"]))
    return "\n".join(out)


def main(argv):
    if len(argv) >= 2 and argv[0] == "--list":
        with open(argv[1], "rb") as f:
            print(listing(decode(f.read())))
        return 0
    failed = 0
    for path in argv:
        try:
            with open(path, "rb") as f:
                image = decode(f.read())
            print("ok %s: %d words, %d line pairs, %d identifiers" % (
                path, len(image["code"]), len(image["pairs"]), len(image["idents"])))
        except (Bad, ValueError, OSError) as error:
            print("FAILED %s: %s" % (path, error))
            failed += 1
    return 1 if failed or not argv else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
