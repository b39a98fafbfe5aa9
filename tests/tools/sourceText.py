"""Reading C++ source the way the tree's checkers need it: comments blanked out, and optionally
the insides of quoted texts too, every offset kept so that a match's position still names its
line. A call written in a comment or in a usage text is no call."""

import re

TOKENS = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|//[^\n]*|/\*.*?\*/', re.S)


def blank(text):
    """The text with every character but the line ends made a space."""
    return "\n".join(" " * len(part) for part in text.split("\n"))


def strip_comments(text):
    """The text with comments blanked, and the same with the insides of quotes blanked too (where
    calls are looked for, so a usage text naming a call is none); both keep every offset."""
    code = []
    masked = []
    last = 0
    for match in TOKENS.finditer(text):
        code.append(text[last:match.start()])
        masked.append(text[last:match.start()])
        token = match.group(0)
        if token.startswith("/"):
            code.append(blank(token))
            masked.append(blank(token))
        else:
            code.append(token)
            masked.append(token[0] + blank(token[1:-1]) + token[-1])
        last = match.end()
    code.append(text[last:])
    masked.append(text[last:])
    return "".join(code), "".join(masked)


def line_of(text, offset):
    """The 1-based line number of offset in text."""
    return text.count("\n", 0, offset) + 1
