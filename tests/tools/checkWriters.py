#!/usr/bin/env python3
"""Checks that engine code opens files for writing only in the crash-safe writer and in the files
listed here, which write files that grow on purpose.

    checkWriters.py [--list] [ROOT]

ROOT is the source tree (the folder that holds engine/; by default the one above this script's
folder). A save that opens its file itself leaves a cut file behind when the game is killed or
the disk fills up midway, so every file the engine writes in one go goes through
`WholeFileWriter` (engine/core/wholeFileWriter.h). The scan finds, in engine/'s C++ files, what
opens or creates a file for writing:

- a write mode of the engine's files named anywhere (`FileStream::Write`, `File::ReadWrite`,
  `Host::FileOpenMode::WriteAppend`, ...): a mode handed along to an open is caught where it is
  named, and an unqualified write mode among an `open(...)` call's arguments;
- the exclusive create (`createNew(...)`, `createFileExclusive(...)`, `CreateExclusive`);
- `fopen`, `freopen`, `fdopen` and `SDL_RWFromFile` with a mode that writes ("w", "a" or "+"),
  or with a mode that is not written out where it is called;
- the system's write flags (`O_WRONLY`, `O_RDWR`, `O_CREAT`, `O_TRUNC`, `O_APPEND`), `creat`,
  `mkstemp`, `tmpfile`, `truncate`;
- the standard library's writing file streams (`std::ofstream`, `std::fstream`, their wide and
  `basic_` forms, `filebuf`) and `std::filesystem::copy_file`.

Comments and the insides of quoted texts do not count. A site is keyed by its file and its form
(the mode or call, as found), so lines moving never break the check. Fails naming the file and
line of every site ALLOWED does not list, and every row of ALLOWED whose site has gone (the list
only shrinks); --list prints the sites found instead. Exit status 0 when every site is listed, 1
when not.
"""

import argparse
import os
import re
import sys

sys.dont_write_bytecode = True  # the source tree stays as it is
from sourceText import line_of, strip_comments  # noqa: E402

# The places that may open a file for writing: (file, form, why). A form is what the scan reports
# (run with --list). A file that writes a whole file in one go belongs in the writer, not here.
ALLOWED = [
    # The writer and the plumbing under it: the modes' definitions and what maps them onto the
    # system's calls.
    ("engine/core/wholeFileWriter.cpp", "createNew", "the crash-safe writer makes its new file"),
    ("engine/core/fileStream.h", "File::Write", "FileStream's modes are File's"),
    ("engine/core/fileStream.h", "File::ReadWrite", "FileStream's modes are File's"),
    ("engine/core/fileStream.h", "File::WriteAppend", "FileStream's modes are File's"),
    ("engine/core/fileStream.cpp", "File::Write", "FileStream opens what its caller asks for"),
    ("engine/core/fileStream.cpp", "File::WriteAppend", "FileStream opens what its caller asks for"),
    ("engine/core/fileStream.cpp", "File::ReadWrite", "FileStream opens what its caller asks for"),
    ("engine/core/fileStream.h", "createNew", "the exclusive create the writer uses"),
    ("engine/core/fileStream.cpp", "createNew", "the exclusive create the writer uses"),
    ("engine/platform/platformFile.h", "createNew", "File's exclusive create, which the writer uses"),
    ("engine/platformSDL/file.cpp", "File::Write", "maps File's modes onto the host's"),
    ("engine/platformSDL/file.cpp", "File::ReadWrite", "maps File's modes onto the host's"),
    ("engine/platformSDL/file.cpp", "File::WriteAppend", "maps File's modes onto the host's"),
    ("engine/platformSDL/file.cpp", "Host::FileOpenMode::Write", "maps File's modes onto the host's"),
    ("engine/platformSDL/file.cpp", "Host::FileOpenMode::ReadWrite", "maps File's modes onto the host's"),
    ("engine/platformSDL/file.cpp", "Host::FileOpenMode::WriteAppend", "maps File's modes onto the host's"),
    ("engine/platformSDL/file.cpp", "Host::FileOpenMode::CreateExclusive", "File's exclusive create"),
    ("engine/platformSDL/file.cpp", "createNew", "File's exclusive create"),
    ("engine/host/fileSystem.h", "CreateExclusive", "the host's open modes"),
    ("engine/host/fileSystem.h", "createFileExclusive", "the host's exclusive create"),
    ("engine/host/posix/fileSystem.cpp", "FileOpenMode::Write", "the host's modes as the system's flags"),
    ("engine/host/posix/fileSystem.cpp", "FileOpenMode::ReadWrite", "the host's modes as the system's flags"),
    ("engine/host/posix/fileSystem.cpp", "FileOpenMode::WriteAppend", "the host's modes as the system's flags"),
    ("engine/host/posix/fileSystem.cpp", "FileOpenMode::CreateExclusive", "the host's modes as the system's flags"),
    ("engine/host/posix/fileSystem.cpp", "O_WRONLY", "the host's modes as the system's flags"),
    ("engine/host/posix/fileSystem.cpp", "O_RDWR", "the host's modes as the system's flags"),
    ("engine/host/posix/fileSystem.cpp", "O_CREAT", "the host's modes as the system's flags"),
    ("engine/host/posix/fileSystem.cpp", "O_TRUNC", "the host's modes as the system's flags"),
    ("engine/host/posix/fileSystem.cpp", "createFileExclusive", "the host's exclusive create"),
    # Files that grow on purpose: written in place line by line or event by event, so that a
    # crash keeps everything written before it.
    ("engine/console/consoleOutput.cpp", "FileStream::Write", "the console log, kept open as it grows"),
    ("engine/console/consoleOutput.cpp", "FileStream::ReadWrite", "the console log, appended to line by line"),
    ("engine/sim/consoleLogger.cpp", "FileStream::Write", "a ConsoleLogger's log, which grows as lines come"),
    ("engine/sim/consoleLogger.cpp", "FileStream::WriteAppend", "a ConsoleLogger's log, appended to"),
    ("engine/platform/gameInterface.cpp", "FileStream::Write", "the journal, written event by event"),
    ("engine/sim/fileObject.cpp", "FileStream::WriteAppend", "FileObject.openForAppend, an append stream"),
    ("engine/sim/fileStreamObject.cpp", "FileStream::Write",
     "FileStreamObject, a script's own stream, read and written in place where the script puts it"),
    ("engine/sim/fileStreamObject.cpp", "FileStream::ReadWrite", "FileStreamObject, as above"),
    ("engine/sim/fileStreamObject.cpp", "FileStream::WriteAppend", "FileStreamObject, as above"),
    ("engine/gl/glCallLog.cpp", 'fopen "wb"', "the GL call log, which grows with every call logged"),
    ("engine/platform/profiler.cpp", "File::Write",
     "the profiler's dump, written line by line while the roots are walked; the platform layer "
     "lies below the writer"),
    # A probe that writes nothing: isWriteableFileName opens a file that is there, without
    # truncating it, to learn whether a save to it could open it.
    ("engine/script/fileSystemFunctions.cpp", "FileStream::ReadWrite", "isWriteableFileName's probe"),
    # Scratch files, never a game's data: a zip entry's bytes until the archive (saved through the
    # writer) is rebuilt, and the empty temporary file made for it.
    ("engine/core/zip/zipTempStream.h", "open ReadWrite", "a zip entry's temporary file"),
    ("engine/platformSDL/fileSystem.cpp", "createFileExclusive", "makes the temporary file private and new"),
]

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")

# Qualified write modes of the engine's own file types.
QUALIFIED_MODE = re.compile(r"\b((?:Host::)?(?:FileStream|File|FileOpenMode|WholeFileWriter|ZipTempStream)::"
                            r"(?:Write|ReadWrite|WriteAppend|CreateExclusive))\b")
OPEN_CALL = re.compile(r"(?<![\w])open\s*\(")
UNQUALIFIED_MODE = re.compile(r"(?<![\w:])(Write|ReadWrite|WriteAppend)\b")
EXCLUSIVE = re.compile(r"(?<![\w])(createNew|createFileExclusive)\s*\(|(?<![\w:])(CreateExclusive)\b")
# Calls with a mode text: (name, index of the mode argument).
MODE_CALLS = {"fopen": 1, "fopen64": 1, "freopen": 1, "fdopen": 1, "_wfopen": 1, "SDL_RWFromFile": 1}
MODE_CALL = re.compile(r"(?<![\w])(?:std::|::)?(" + "|".join(MODE_CALLS) + r")\s*\(")
FLAG = re.compile(r"(?<![\w])(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND)\b")
# A member of that name (text.truncate(n)) is some class's own, not the system's call.
CREATING_CALL = re.compile(r"(?<![\w.>])(?:std::|::)?(creat|mkstemp|mkostemp|mkstemps|tmpfile|truncate|ftruncate|"
                           r"copy_file)\s*\(")
STREAM_TYPE = re.compile(r"(?<![\w])(?:std::)?(w?ofstream|w?fstream|basic_ofstream|basic_fstream|w?filebuf|"
                         r"basic_filebuf)\b")
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')


def call_arguments(text, open_paren):
    """The top-level argument texts of the call whose '(' is at open_paren (quotes already
    blanked or kept as they are), or None when the call does not close."""
    depth = 0
    args = []
    start = open_paren + 1
    for i in range(open_paren, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(text[start:i].strip())
                return args
        elif c == "," and depth == 1:
            args.append(text[start:i].strip())
            start = i + 1
    return None


def mode_form(call, argument):
    """The form of a stdio-like call's site, or None when its mode only reads."""
    if argument is None:
        return call + " ?"
    literal = STRING.fullmatch(argument.strip())
    if not literal:
        return call + " ?"  # a mode chosen elsewhere: it may write
    mode = literal.group(1)
    if any(c in mode for c in "wa+"):
        return '%s "%s"' % (call, mode)
    return None


def qualified_sites(code, masked):
    return [(m.start(), m.group(1)) for m in QUALIFIED_MODE.finditer(masked)]


def open_call_sites(code, masked):
    sites = []
    for match in OPEN_CALL.finditer(masked):
        for arg in call_arguments(masked, match.end() - 1) or []:
            found = UNQUALIFIED_MODE.search(arg)
            if found:
                sites.append((match.start(), "open " + found.group(1)))
                break
    return sites


def exclusive_sites(code, masked):
    return [(m.start(), m.group(1) or m.group(2)) for m in EXCLUSIVE.finditer(masked)]


def mode_call_sites(code, masked):
    sites = []
    for match in MODE_CALL.finditer(masked):
        name = match.group(1)
        # The mode is read from the text with its quotes kept; the call was found where quotes are
        # blanked, so a call named inside a text is none.
        args = call_arguments(code, match.end() - 1)
        index = MODE_CALLS[name]
        form = mode_form(name, args[index] if args and index < len(args) else None)
        if form:
            sites.append((match.start(), form))
    return sites


def named_sites(pattern):
    return lambda code, masked: [(m.start(), m.group(1)) for m in pattern.finditer(masked)]


# Each finder runs only on a file that holds one of its words: the words cost a plain substring
# search, the patterns a walk of the whole file, and most files hold none of them.
FINDERS = [
    (("::Write", "::ReadWrite", "::CreateExclusive"), qualified_sites),
    (("open",), open_call_sites),
    (("createNew", "createFileExclusive", "CreateExclusive"), exclusive_sites),
    (tuple(MODE_CALLS), mode_call_sites),
    (("O_",), named_sites(FLAG)),
    (("creat", "mkstemp", "mkostemp", "tmpfile", "truncate", "copy_file"), named_sites(CREATING_CALL)),
    (("fstream", "filebuf"), named_sites(STREAM_TYPE)),
]


def scan_text(text):
    """The sites of one file's text: (line, form) in order of appearance."""
    if not any(word in text for words, _ in FINDERS for word in words):
        return []
    code, masked = strip_comments(text)
    sites = []
    for words, finder in FINDERS:
        if any(word in masked for word in words):
            sites.extend(finder(code, masked))
    sites.sort()
    return [(line_of(masked, offset), form) for offset, form in sites]


def scan(root):
    """Every site under root's engine/: (path from root, line, form)."""
    engine = os.path.join(root, "engine")
    sites = []
    for folder, dirs, files in os.walk(engine):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as source:
                for line, form in scan_text(source.read()):
                    sites.append((relative, line, form))
    return sites


def check(root, allowed=ALLOWED):
    """The problems of the tree: an empty list when every site is listed and every row is used."""
    listed = {(path, form) for path, form, _ in allowed}
    problems = []
    found = set()
    for path, line, form in scan(root):
        found.add((path, form))
        if (path, form) not in listed:
            problems.append("%s:%d: opens a file for writing (%s) outside the crash-safe writer: save through "
                            "WholeFileWriter (core/wholeFileWriter.h); only a file that grows on purpose is listed, "
                            "with its reason, in tests/tools/checkWriters.py" % (path, line, form))
    for path, form, _ in allowed:
        if (path, form) not in found:
            problems.append("tests/tools/checkWriters.py: %s no longer opens a file with %s: drop its row"
                            % (path, form))
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", action="store_true", help="print the sites found")
    default_root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("root", nargs="?", default=default_root)
    options = parser.parse_args(argv)
    if options.list:
        for path, line, form in scan(options.root):
            print("%s:%d: %s" % (path, line, form))
        return 0
    problems = check(options.root)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
