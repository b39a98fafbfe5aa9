#!/usr/bin/env python3
"""Checks that the README's "What the engine does not do" stays short enough to be read whole.

    checkReadmeLimits.py README.md [MAX_WORDS]

The section runs from its "## What the engine does not do" heading (included) to the next "## "
heading; its words are what whitespace separates, as `wc -w` counts them. More than MAX_WORDS
(900 by default), or no such section, prints "FAILED:" and exits with 1.
"""
import sys

HEADING = "## What the engine does not do"


def sectionWords(text):
    lines = text.split("\n")
    if HEADING not in lines:
        return None
    start = lines.index(HEADING)
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("## ")), len(lines))
    return len(" ".join(lines[start:end]).split())


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        words = sectionWords(f.read())
    limit = int(sys.argv[2]) if len(sys.argv) > 2 else 900
    if words is None:
        print(f"FAILED: the README has no \"{HEADING}\" section")
        return 1
    if words > limit:
        print(f"FAILED: \"{HEADING}\" holds {words} words, more than {limit}: move descriptions of what "
              "exists to docs/guide.md, docs/architecture.md or docs/porting.md")
        return 1
    print(f"\"{HEADING}\" holds {words} of at most {limit} words")
    return 0


if __name__ == "__main__":
    sys.exit(main())
