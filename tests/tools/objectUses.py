#!/usr/bin/env python3
"""Which source file uses which symbol of which other source file, read out of compiled objects.

An object of a batched (unity) build holds the code of several source files, so the object alone
does not say which file a function or a call belongs to; the debug information does. This reader
needs objects compiled with at least line tables and the descriptions of functions and external
variables (GCC's -g1):

- a function is defined in the file its first line-table row names;
- a variable is defined in the file its debug description names;
- a use is a relocation in code, made by the file the line table names at its place, or a call the
  compiler inlined, made by the file its debug description names as the call's place.

It reads the ELF sections, symbols, relocations and line tables itself (a few seconds for the whole
engine) and asks readelf for the descriptions, which are small at -g1.

    objectUses.py OBJECT...   prints "user definer symbol" for every use between two files
"""

import bisect
import os
import re
import struct
import subprocess
import sys

SHT_SYMTAB, SHT_RELA, SHT_SYMTAB_SHNDX = 2, 4, 18
SHF_EXECINSTR = 0x4
SHN_UNDEF, SHN_LORESERVE, SHN_XINDEX = 0, 0xFF00, 0xFFFF
STT_OBJECT, STT_FUNC, STT_SECTION, STT_FILE, STT_TLS = 1, 2, 3, 4, 6
STB_LOCAL = 0
R_X86_64_64 = 1


class ObjectFormatError(Exception):
    pass


class Symbol:
    __slots__ = ("name", "section", "value", "size", "kind", "local")

    def __init__(self, name, section, value, size, kind, local):
        self.name, self.section, self.value, self.size, self.kind, self.local = name, section, value, size, kind, local


class ElfObject:
    """The sections, symbols and relocations of one little-endian 64-bit relocatable object."""

    def __init__(self, path):
        self.path = path
        with open(path, "rb") as stream:
            self.data = data = stream.read()
        if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
            raise ObjectFormatError(f"{path}: not a little-endian 64-bit ELF object")
        shoff, = struct.unpack_from("<Q", data, 0x28)
        shnum, shstrndx = struct.unpack_from("<HH", data, 0x3C)
        first = struct.unpack_from("<IIQQQQIIQQ", data, shoff)
        if shnum == 0:  # more sections than the header's field holds
            shnum = first[5]
        if shstrndx == SHN_XINDEX:
            shstrndx = first[6]
        self.sections = [struct.unpack_from("<IIQQQQIIQQ", data, shoff + 64 * i) for i in range(shnum)]
        names = self.sections[shstrndx]
        self.sectionNames = [self._string(names[4] + s[0]) for s in self.sections]
        self.byName = {}
        for index, name in enumerate(self.sectionNames):
            self.byName.setdefault(name, index)
        self.symbols = self._readSymbols()

    def _string(self, offset):
        return self.data[offset:self.data.index(b"\0", offset)].decode("utf-8", "replace")

    def contents(self, index):
        header = self.sections[index]
        return self.data[header[4]:header[4] + header[5]]

    def isCode(self, index):
        return bool(self.sections[index][2] & SHF_EXECINSTR)

    def _readSymbols(self):
        table = next((i for i, s in enumerate(self.sections) if s[1] == SHT_SYMTAB), None)
        if table is None:
            return []
        header = self.sections[table]
        strings = self.sections[header[6]][4]
        extended = next((s for s in self.sections if s[1] == SHT_SYMTAB_SHNDX and s[6] == table), None)
        data = self.data
        symbols = []
        for number, (name, info, _, section, value, size) in enumerate(
                struct.iter_unpack("<IBBHQQ", self.contents(table))):
            if section == SHN_XINDEX and extended is not None:
                section, = struct.unpack_from("<I", data, extended[4] + 4 * number)
            end = data.index(b"\0", strings + name)
            symbols.append(Symbol(data[strings + name:end].decode("utf-8", "replace"), section, value, size,
                                  info & 0xF, (info >> 4) == STB_LOCAL))
        return symbols

    def relocationSections(self):
        """(index of the section relocated, [(offset, symbol index, type, addend)]) per table."""
        for header in self.sections:
            if header[1] == SHT_RELA:
                rows = [(offset, info >> 32, info & 0xFFFFFFFF, addend)
                        for offset, info, addend in struct.iter_unpack("<QQq", self.data[header[4]:header[4] + header[5]])]
                yield header[7], rows


def _uleb(data, position):
    result = shift = 0
    while True:
        byte = data[position]
        position += 1
        result |= (byte & 0x7F) << shift
        if byte < 0x80:
            return result, position
        shift += 7


def _sleb(data, position):
    result = shift = 0
    while True:
        byte = data[position]
        position += 1
        result |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            if byte & 0x40:
                result -= 1 << shift
            return result, position


# DWARF forms that line tables' entry formats use, with their fixed sizes.
FORM_SIZES = {0x0B: 1, 0x05: 2, 0x06: 4, 0x07: 8, 0x1E: 16, 0x11: 1, 0x12: 2, 0x13: 4, 0x14: 8,
              0x25: 1, 0x26: 2, 0x27: 3, 0x28: 4}
FORM_STRING, FORM_STRP, FORM_LINE_STRP, FORM_UDATA, FORM_BLOCK = 0x08, 0x0E, 0x1F, 0x0F, 0x09
LNCT_PATH, LNCT_DIRECTORY_INDEX = 1, 2


class LineTables:
    """Each code section's rows as sorted addresses and the file of each, from .debug_line."""

    def __init__(self, elf):
        self.files = []     # the file names of the (first) unit, indexed as its descriptions index them
        self.rows = {}      # code section -> ([addresses], [file names])
        index = elf.byName.get(".debug_line")
        if index is None:
            return
        self.data = elf.contents(index)
        # A relocatable object leaves the line table's addresses and string offsets to relocations:
        # each place's symbol (a section) and addend say what the value is.
        self.patches = {}
        relocations = dict(elf.relocationSections())
        for offset, symbol, kind, addend in relocations.get(index, []):
            self.patches[offset] = (symbol, addend)
        self.elf = elf
        self.strings = {name: elf.contents(elf.byName[name]) for name in (".debug_str", ".debug_line_str")
                        if name in elf.byName}
        position = 0
        while position < len(self.data):
            position = self._unit(position)

    def _stringAt(self, section, offset):
        data = self.strings.get(section, b"")
        return data[offset:data.index(b"\0", offset)].decode("utf-8", "replace")

    def _form(self, form, position):
        data = self.data
        if form == FORM_STRING:
            end = data.index(b"\0", position)
            return data[position:end].decode("utf-8", "replace"), end + 1
        if form in (FORM_LINE_STRP, FORM_STRP):
            patched = self.patches.get(position)
            offset = patched[1] if patched else struct.unpack_from("<I", data, position)[0]
            return self._stringAt(".debug_line_str" if form == FORM_LINE_STRP else ".debug_str", offset), position + 4
        if form == FORM_UDATA:
            return _uleb(data, position)
        if form == FORM_BLOCK:
            length, position = _uleb(data, position)
            return None, position + length
        if form in FORM_SIZES:
            size = FORM_SIZES[form]
            return int.from_bytes(data[position:position + size], "little"), position + size
        raise ObjectFormatError(f"{self.elf.path}: line table entry form {form:#x} is not read")

    def _entries(self, position):
        formatCount = self.data[position]
        position += 1
        formats = []
        for _ in range(formatCount):
            kind, position = _uleb(self.data, position)
            form, position = _uleb(self.data, position)
            formats.append((kind, form))
        count, position = _uleb(self.data, position)
        entries = []
        for _ in range(count):
            entry = {}
            for kind, form in formats:
                entry[kind], position = self._form(form, position)
            entries.append(entry)
        return entries, position

    def _unit(self, start):
        data = self.data
        length, version = struct.unpack_from("<IH", data, start)
        if length == 0xFFFFFFFF:
            raise ObjectFormatError(f"{self.elf.path}: 64-bit DWARF is not read")
        end = start + 4 + length
        position = start + 6
        if version >= 5:
            position += 2  # address and segment selector sizes
        headerLength, = struct.unpack_from("<I", data, position)
        position += 4
        program = position + headerLength
        minimumLength, _, _, lineBase, lineRange, opcodeBase = struct.unpack_from("<BBBbBB", data, position)
        if version < 4:
            minimumLength, _, lineBase, lineRange, opcodeBase = struct.unpack_from("<BBbBB", data, position)
            position += 5
        else:
            position += 6
        lengths = data[position:position + opcodeBase - 1]
        position += opcodeBase - 1
        if version >= 5:
            directories, position = self._entries(position)
            directories = [d.get(LNCT_PATH, "") for d in directories]
            files, position = self._entries(position)
            files = [self._join(directories, f.get(LNCT_DIRECTORY_INDEX, 0), f.get(LNCT_PATH, "")) for f in files]
        else:
            directories = [""]
            while data[position]:
                end0 = data.index(b"\0", position)
                directories.append(data[position:end0].decode("utf-8", "replace"))
                position = end0 + 1
            position += 1
            files = [""]
            while data[position]:
                end0 = data.index(b"\0", position)
                name = data[position:end0].decode("utf-8", "replace")
                directory, position = _uleb(data, end0 + 1)
                _, position = _uleb(data, position)
                _, position = _uleb(data, position)
                files.append(self._join(directories, directory, name))
            position += 1
        if not self.files:
            self.files = files
        self._program(program, end, files, lineBase, lineRange, opcodeBase, minimumLength, lengths)
        return end

    @staticmethod
    def _join(directories, index, name):
        """The file's path: its directory's, which is relative to the unit's own (the first)."""
        if name.startswith("/") or index >= len(directories):
            return name
        directory = directories[index]
        if directories and not directory.startswith("/") and index != 0:
            directory = f"{directories[0]}/{directory}" if directory else directories[0]
        return os.path.normpath(f"{directory}/{name}" if directory else name)

    def _program(self, position, end, files, lineBase, lineRange, opcodeBase, minimumLength, lengths):
        data = self.data
        symbols = self.elf.symbols
        rows = self.rows
        address = 0
        fileIndex = 1
        section = None
        addresses = names = None
        while position < end:
            opcode = data[position]
            position += 1
            if opcode >= opcodeBase:
                adjusted = opcode - opcodeBase
                address += (adjusted // lineRange) * minimumLength
                if addresses is not None:
                    addresses.append(address)
                    names.append(files[fileIndex] if fileIndex < len(files) else "")
                continue
            if opcode == 0:
                length, position = _uleb(data, position)
                sub = data[position]
                if sub == 1:  # end of sequence
                    address, fileIndex, section, addresses, names = 0, 1, None, None, None
                elif sub == 2:  # set address: a section and an offset in it
                    patched = self.patches.get(position + 1)
                    if patched:
                        symbol = symbols[patched[0]]
                        section = symbol.section
                        address = symbol.value + patched[1]
                    else:
                        section = None
                        address, = struct.unpack_from("<Q", data, position + 1)
                    if section is not None:
                        addresses, names = rows.setdefault(section, ([], []))
                position += length
            elif opcode == 1:  # copy
                if addresses is not None:
                    addresses.append(address)
                    names.append(files[fileIndex] if fileIndex < len(files) else "")
            elif opcode == 2:
                step, position = _uleb(data, position)
                address += step * minimumLength
            elif opcode == 3:
                _, position = _sleb(data, position)
            elif opcode == 4:
                fileIndex, position = _uleb(data, position)
            elif opcode == 8:
                address += ((255 - opcodeBase) // lineRange) * minimumLength
            elif opcode == 9:
                step, = struct.unpack_from("<H", data, position)
                address += step
                position += 2
            else:
                for _ in range(lengths[opcode - 1]):
                    _, position = _uleb(data, position)

    def fileAt(self, section, address, first=False):
        """The file of the code at address in section: the last row at or before it, or with first
        the first row at exactly that address (a function's own opening line, before the rows of
        code inlined at its start)."""
        found = self.rows.get(section)
        if not found:
            return None
        addresses, names = found
        if first:
            i = bisect.bisect_left(addresses, address)
            return names[i] if i < len(addresses) and addresses[i] == address else None
        i = bisect.bisect_right(addresses, address) - 1
        return names[i] if i >= 0 else None


ATTRIBUTES = {"DW_AT_name", "DW_AT_linkage_name", "DW_AT_decl_file", "DW_AT_call_file", "DW_AT_location",
              "DW_AT_declaration", "DW_AT_external"}
# A description that completes another refers to it (a definition to its declaration, an inlined
# or out-of-line copy to its function): any reference but these, which lead elsewhere.
OTHER_REFERENCES = {"DW_AT_type", "DW_AT_sibling", "DW_AT_object_pointer", "DW_AT_containing_type"}
WANTED = ("DW_TAG_variable", "DW_TAG_subprogram", "DW_TAG_inlined_subroutine")


def _attributeValue(name, text):
    # readelf writes the form first: "(strp) (offset: 0x1c): counter", "(data1) 2", "(ref4) <0x2e>"
    text = text.strip()
    if text.startswith("(") and ") " in text:
        text = text[text.index(") ") + 2:]
    if name in ("DW_AT_name", "DW_AT_linkage_name"):
        return text.split("): ", 1)[1] if text.startswith("(") and "): " in text else text
    if name == "origin":
        start = text.find("<0x")
        return int(text[start + 3:text.index(">", start)], 16) if start >= 0 else None
    if name in ("DW_AT_decl_file", "DW_AT_call_file"):
        number = text.split(None, 1)[0] if text else ""
        return int(number) if number.isdigit() else None
    return text


def describedEntities(path, files):
    """From readelf's dump of the descriptions: {symbol name: file} of the variables defined here,
    and [(file of the call, symbol name, file of the callee, the function the call is in, whether
    the callee is the unit's own)] of the calls the compiler inlined."""
    output = subprocess.run(["readelf", "--wide", "--debug-dump=info", path], capture_output=True,
                            text=True, errors="replace", check=True).stdout
    entries = {}
    order = []
    current = None
    enclosing = None  # the function (a unit's child) whose code the entries below it are in
    for line in output.splitlines():
        if line.startswith(" <"):  # " <1><2e>: Abbrev Number: 3 (DW_TAG_variable)"
            current = None
            close = line.find(">", 2)
            depth = line[2:close]
            if depth == "1":
                enclosing = None
            tag = line[line.rfind("(") + 1:-1]
            if tag in WANTED:
                current = {"tag": tag, "enclosing": enclosing}
                entries[int(line[close + 2:line.find(">", close + 1)], 16)] = current
                order.append(current)
                if depth == "1" and tag == "DW_TAG_subprogram":
                    enclosing = current
        elif current is not None:  # "    <2f>   DW_AT_name        : (strp) (offset: 0x1c): counter"
            # (a long name is followed by its colon at once: "DW_AT_linkage_name: (strp) ...")
            name, colon, value = line.partition(":")
            name = name.split()[-1] if name.strip() else ""
            if colon and name in ATTRIBUTES:
                current[name] = _attributeValue(name, value)
            elif colon and value.lstrip().startswith("(ref") and name not in OTHER_REFERENCES:
                current["origin"] = _attributeValue("origin", value)
    def resolved(entry, attribute, depth=0):
        if attribute in entry:
            return entry[attribute]
        origin = entry.get("origin")
        if origin in entries and depth < 8:
            return resolved(entries[origin], attribute, depth + 1)
        return None

    def fileName(number):
        return files[number] if number is not None and number < len(files) else None

    variables = {}
    inlined = []
    for entry in order:
        name = resolved(entry, "DW_AT_linkage_name") or resolved(entry, "DW_AT_name")
        if not name:
            continue
        if entry["tag"] == "DW_TAG_variable" and "DW_AT_location" in entry and "DW_OP_addr" in entry["DW_AT_location"]:
            variables.setdefault(name, fileName(resolved(entry, "DW_AT_decl_file")))
        elif entry["tag"] == "DW_TAG_inlined_subroutine":
            outer = entry["enclosing"]
            outerName = outer and (resolved(outer, "DW_AT_linkage_name") or resolved(outer, "DW_AT_name"))
            inlined.append((fileName(entry.get("DW_AT_call_file")), name, fileName(resolved(entry, "DW_AT_decl_file")),
                            outerName, resolved(entry, "DW_AT_external") is None))
    return variables, inlined


class Use:
    """One use of a symbol: the file whose code makes it (by the line table, or the place of an
    inlined call), the symbol, the file defining it when this object does (else None), the
    function whose code holds it with that function's file, and whether the symbol is the
    object's own (internal linkage), which no other file can name."""
    __slots__ = ("user", "symbol", "definer", "function", "functionFile", "local")

    def __init__(self, user, symbol, definer, function, functionFile, local):
        self.user, self.symbol, self.definer = user, symbol, definer
        self.function, self.functionFile, self.local = function, functionFile, local


class ObjectUses:
    """One object's definitions ({symbol: file}) and uses ([Use])."""

    def __init__(self, path):
        elf = ElfObject(path)
        lines = LineTables(elf)
        self.linesRead = ".debug_line" in elf.byName
        # The assembler settles a call within one section itself and leaves no relocation for it,
        # so a batch's calls between its files show only when each function has a section of its own.
        starts = {}
        functions = {}  # code section -> its function's symbol
        for symbol in elf.symbols:
            # (a virtual call's thunk shares its function's section and only jumps to it)
            if symbol.kind == STT_FUNC and symbol.section < SHN_LORESERVE and symbol.section != SHN_UNDEF \
                    and not symbol.name.startswith(("_ZTh", "_ZTv", "_ZTc")):
                starts.setdefault(symbol.section, set()).add(symbol.value)
                functions.setdefault(symbol.section, symbol)
        self.sharedSections = sorted(elf.sectionNames[s] for s, values in starts.items() if len(values) > 1)
        variables, inlined = describedEntities(path, lines.files) if self.linesRead else ({}, [])
        self.definitions = {}
        self.unplaced = 0  # uses in code no line table row covers
        own = {}  # symbol index -> file, for the symbols defined here
        for index, symbol in enumerate(elf.symbols):
            if symbol.section == SHN_UNDEF or symbol.section >= SHN_LORESERVE or not symbol.name:
                continue
            if symbol.kind == STT_FUNC:
                where = lines.fileAt(symbol.section, symbol.value, first=True)
            elif symbol.kind in (STT_OBJECT, STT_TLS):
                where = variables.get(symbol.name)
            else:
                continue
            if where:
                own[index] = where
                if not symbol.local:
                    self.definitions.setdefault(symbol.name, where)
        self.uses = []
        for section, rows in elf.relocationSections():
            if section >= len(elf.sections) or not elf.isCode(section):
                continue
            function = functions.get(section)
            # A function's cold part has no row at its start: the row before it is its own.
            functionFile = function and lines.fileAt(section, function.value)
            for offset, symbolIndex, _, _ in rows:
                symbol = elf.symbols[symbolIndex]
                if symbol.kind == STT_SECTION or not symbol.name:
                    continue
                user = lines.fileAt(section, offset)
                if user is None:
                    self.unplaced += 1
                    continue
                self.uses.append(Use(user, symbol.name, own.get(symbolIndex), function and function.name,
                                     functionFile, symbol.local and symbol.section != SHN_UNDEF))
        for user, name, definer, outer, local in inlined:
            if user and definer:
                self.uses.append(Use(user, name, definer, outer, None, local))


def uses(paths):
    """Every use between two different files over the objects: a set of (user, definer, symbol)."""
    definitions = {}
    perObject = [ObjectUses(path) for path in paths]
    for found in perObject:
        for name, where in found.definitions.items():
            definitions.setdefault(name, where)
    result = set()
    for found in perObject:
        for use in found.uses:
            definer = use.definer or definitions.get(use.symbol)
            if definer and definer != use.user:
                result.add((use.user, definer, use.symbol))
    return result


if __name__ == "__main__":
    for row in sorted(uses(sys.argv[1:])):
        print(*row)
