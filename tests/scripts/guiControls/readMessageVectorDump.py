#!/usr/bin/env python3
"""Runs testMessageVectorDump.cs in the engine with a per-user folder of its own, then reads the
dump file it wrote back byte for byte: CRLF line ends, the header, the count, and one "tag text"
line per entry with the text escaped as the script language escapes strings. The expected text
is built here from the escaping rules, not taken from the engine.

Usage: readMessageVectorDump.py ZEMORA SCRIPT_PROJECT_DIR
"""
import os
import subprocess
import sys
import tempfile

# Colour bytes and the digit that names each in an escape.
COLOUR_DIGITS = {1: "0", 2: "1", 3: "2", 4: "3", 5: "4", 6: "5", 7: "6", 11: "7", 12: "8", 14: "9"}


def escape(text: bytes) -> bytes:
    out = bytearray()
    for b in text:
        if b == ord('"'):
            out += b'\\"'
        elif b == ord("\\"):
            out += b"\\\\"
        elif b == ord("'"):
            out += b"\\'"
        elif b == 13:
            out += b"\\r"
        elif b == 10:
            out += b"\\n"
        elif b == 9:
            out += b"\\t"
        elif b in COLOUR_DIGITS:
            out += b"\\c" + COLOUR_DIGITS[b].encode()
        elif b == 15:
            out += b"\\cr"
        elif b < 32:
            out += b"\\x%02X" % b
        else:
            out.append(b)
    return bytes(out)


# The lines as the script stores them (its literals decoded).
LINES = [
    (0, b"first"),
    (0, b"plain words"),
    (5, b'a\tb "quoted" back\\slash it\'s'),
    (-3, b"\x02red\x0f normal \x10saved\x08"),
    (2147483647, b"two\nlines\r"),
]


def main() -> int:
    zemora, project = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, XDG_DATA_HOME=home, ZEMORA_AUTO_ANSWER="1", ALSOFT_DRIVERS="null")
        run = subprocess.run([zemora, "-project", project, "guiControls/testMessageVectorDump.cs"],
                             env=env, capture_output=True, timeout=120)
        output = run.stdout.decode(errors="replace") + run.stderr.decode(errors="replace")
        if "FAILED:" in output or "PASSED:" not in output:
            print(output)
            print("FAILED: the script test did not pass")
            return 1
        path = os.path.join(home, "ZemoraTests", "Scripts", "chatDump.txt")
        with open(path, "rb") as f:
            actual = f.read()
        expected = b"chat log\r\n" + b"%d\r\n" % len(LINES)
        expected += b"".join(b"%d " % tag + escape(text) + b"\r\n" for tag, text in LINES)
        if actual != expected:
            print("FAILED: dump file differs\n got:      %r\n expected: %r" % (actual, expected))
            return 1
        if os.path.exists(os.path.join(home, "ZemoraTests", "escaped.txt")):
            print("FAILED: a name with '..' wrote outside the folder")
            return 1
        if "Dumping message vector Chat to chatDump.txt..." not in output:
            print(output)
            print("FAILED: the dump was not announced")
            return 1
    print("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
