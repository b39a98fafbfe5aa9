#!/usr/bin/env python3
"""Writes tests/core/data/unicodeCases.txt: random Basic Multilingual Plane texts, each encoded by
Python's own codecs, for the converter round-trip test. One text per line: the UTF-8 bytes in hex,
a blank, the UTF-16 (little-endian) units in hex. Run it again to draw new texts."""
import os
import random

random.seed(20261214)

def random_char():
    pick = random.random()
    if pick < 0.3:
        return chr(random.randint(0x20, 0x7E))
    if pick < 0.55:
        return chr(random.randint(0x80, 0x7FF))
    while True:
        code = random.randint(0x800, 0xFFFF)
        if not 0xD800 <= code <= 0xDFFF:
            return chr(code)

here = os.path.dirname(os.path.abspath(__file__))
out_path = os.path.join(here, '..', 'core', 'data', 'unicodeCases.txt')
with open(out_path, 'w') as out:
    for _ in range(300):
        text = ''.join(random_char() for _ in range(random.randint(1, 40)))
        out.write(text.encode('utf-8').hex() + ' ' + text.encode('utf-16-le').hex() + '\n')
