#!/usr/bin/env python3
"""Checks that docs/callbacks.md lists every place where native code raises a script callback.

    checkCallbacks.py [--list] [ROOT]

ROOT is the source tree (the folder that holds engine/ and docs/; by default the one above this
script's folder). The scan finds, in engine/'s C++ files, every road into the interpreter:
the console's calls that run script (Con::execute, Con::executeArgs, Con::executeFunction,
Con::executeFunctionArgs, Con::evaluate, Con::evaluateFormatted, and the same names called
unqualified inside namespace Con or a Con:: function), a namespace entry run directly
(`entry->execute(...)`, `entry->executeOn(...)`), a code block run directly (`compileAndRun`,
`exec`, `execMethod`), a posted SimConsoleEvent (or a class made from it), the console hook's
evaluate, and any of those functions taken as a pointer (`&Con::evaluate`) to be called later.
It finds the `isMethod` guards, the callback helpers (GuiControl's callbackIfDefined and the
per-class helpers below) and the callback names that tables hold (a quoted "onSomething" outside
any of those calls) too.

Each site is keyed by its file, the function it is written in, and its callback: the quoted name
the call raises, or, where the name is not written at the call, the call's argument text. A
function is named as written (`Class::method`, a member defined in its class body gets the
class's name in front, `CONSOLE_METHOD(Class, name)`, `CONSOLE_FUNCTION(name)`); a site outside
any function takes the name of the table or variable it is in. So a second raise of a listed
callback in another function is a site of its own. Line numbers play no part, so edits elsewhere
in a file never break the census. The functions that are themselves roads (Con::execute and the
others, Namespace::Entry::execute, CodeBlock::exec, ConsoleHook::evaluate) are no sites: every
call of them is.

Fails naming every site the census does not list, as the row to add, every census row no site
answers any more, and every row still without its function column, written again with it (one
row for each function that raises its callback); --list prints the sites found instead (the
census's first three columns). Exit status 0 when the census is complete, 1 when not, 2 when it
cannot be read.
"""

import argparse
import bisect
import os
import re
import sys

sys.dont_write_bytecode = True  # the source tree stays as it is
from sourceText import blank, strip_comments  # noqa: E402

CENSUS = os.path.join("docs", "callbacks.md")

# The console's calls that run script, with the index of the argument that names the callback
# (None: the name is not an argument of its own; the call's argument text keys the site).
CONSOLE_RAISERS = [
    ("executeArgs", 2),
    ("execute", None),
    ("executeFunctionArgs", 1),
    ("executeFunction", None),
    ("evaluate", 0),
    ("evaluateFormatted", 0),
]

# Every raising call, as a pattern before its '(' and the index of the naming argument.
#  - Con::name( ...: the console's calls.
#  - ConsoleHook::evaluate(: the layers below the console run script through the hook.
#  - ->execute( / .execute( with arguments, ->executeOn(: a namespace entry run directly (a
#    member execute() with no arguments is another class's, a file dialog's).
#  - compileAndRun, exec and execMethod as members: a code block run directly.
#  - isMethod and callbackIfDefined: a guard that names a callback and GuiControl's helper.
RAISERS = [("(?<![\\w:])Con::" + name, index) for name, index in CONSOLE_RAISERS] + [
    (r"(?<![\w:])ConsoleHook::evaluate", 0),
    (r"(?:->|\.)\s*executeOn", None),
    (r"(?:->|\.)\s*execute(?=\s*\(\s*[^\s)])", None),
    (r"(?:->|\.)\s*compileAndRun", 1),
    (r"(?:->|\.)\s*exec(?=\s*\(\s*[^\s)])", None),
    (r"(?:->|\.)\s*execMethod", None),
    (r"(?<![\w])isMethod", 0),
    (r"(?<![\w])callbackIfDefined", 0),
]

# The console's calls written unqualified: sites only inside namespace Con or a Con:: function.
UNQUALIFIED = [(r"(?<![\w.:>])" + name, index) for name, index in CONSOLE_RAISERS]

# A raising function named without a call: a pointer kept to run script later.
POINTER = re.compile(r"(?<![\w:])(?:Con::(?:execute|executeArgs|executeFunction|executeFunctionArgs|evaluate|"
                     r"evaluateFormatted)|ConsoleHook::evaluate)\b(?!\s*\()")

# The class script events are made from; classes made from it are found in the tree.
CONSOLE_EVENT = "SimConsoleEvent"

# The functions that are roads themselves: their bodies are the roads' insides, no sites.
ROAD_FUNCTIONS = re.compile(r"^(?:Con::(?:execute|executeArgs|executeFunction|executeFunctionArgs|evaluate|"
                            r"evaluateFormatted)|Namespace::Entry::(?:execute|executeOn)|"
                            r"CodeBlock::(?:exec|execMethod|compileAndRun)|ConsoleHook::evaluate)$")

# Helpers a class raises its callbacks through: (function name, files it is called in, index of
# the callback's argument). A call whose arguments declare types is the helper's own declaration.
HELPERS = [
    ("callback", r"gui/editor/guiEditCtrl\w*\.(cpp|h)$", 0),
    ("callback", r"gui/editor/guiMenuBar\.(cpp|h)$", 0),
    ("raiseForItem", r"gui/controls/guiTreeView\w*\.(cpp|h)$", 0),
    ("raise", r"gui/controls/guiListBoxCtrl\.(cpp|h)$", 0),
    ("raise", r"scene/kinds/trigger\.(cpp|h)$", 0),
    ("raise", r"util/undo\.(cpp|h)$", 0),
    ("sendMouseEvent", r"gui/controls/guiMouseEventCtrl\.(cpp|h)$", 0),
    ("onMouseEvent", r"scene/", 0),
    ("raiseWindowMouseEvent", r"scene/window/", 0),
    ("dispatchObjectMouseEvent", r"scene/window/", 0),
    ("sendDragEvent", r"gui/containers/guiDragAndDropControl\.(cpp|h)$", 1),
    ("notify", r"gui/utility/guiScriptNotifyCtrl\.(cpp|h)$", 1),
    ("callIfDefined", r"sim/scriptObject\.(cpp|h)$", 1),
    ("callWithConnectArgs", r"net/gameConnection\.(cpp|h)$", 0),
]

# The file that declares the console's calls (its declarations name them, nothing calls them).
DEFINING_FILES = {"console/console.h"}

CALLBACK_NAME = re.compile(r'"(on[A-Z]\w*)"')
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".cpp", ".cc", ".cxx", ".c", ".inl", ".ipp", ".mm")
DECLARATION = re.compile(r"\b(const\s+char\s*\*|S32|U32|bool|GuiControl\s*\*|SimObject\s*\*|std::)\s*\w*\s*[,)=]?")


def call_arguments(text, open_paren):
    """The top-level argument texts of the call whose '(' is at open_paren, and where it ends."""
    depth = 0
    args = []
    current = []
    i = open_paren
    in_string = False
    while i < len(text):
        c = text[i]
        if in_string:
            current.append(c)
            if c == "\\":
                current.append(text[i + 1])
                i += 2
                continue
            if c == '"':
                in_string = False
        elif c == '"':
            in_string = True
            current.append(c)
        elif c in "([{":
            depth += 1
            if depth > 1:
                current.append(c)
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append("".join(current).strip())
                return args, i + 1
            current.append(c)
        elif c == "," and depth == 1:
            args.append("".join(current).strip())
            current = []
        else:
            current.append(c)
        i += 1
    return None, len(text)


def normalise(text):
    return " ".join(text.split())


def keys_of(args, index, whole):
    """The callback names a call raises: the quoted names of its naming argument (both sides of
    a choice), else that argument's text, else the whole call's argument text."""
    if index is not None and index < len(args):
        names = STRING.findall(args[index])
        if names and all(re.fullmatch(r"[A-Za-z_]\w*", n) for n in names):
            return names
        return [normalise(args[index])]
    return [normalise(whole)]


# ---- where a site stands: the function (or table) around it ----------------------------------

PREPROCESSOR = re.compile(r"^[ \t]*#(?:[^\n\\]|\\.|\\\n)*", re.M)
DEFINE = re.compile(r"#\s*define\s+(\w+)")
BRACES = re.compile(r"[{};]")
TYPE_HEAD = re.compile(r"\b(class|struct|union|enum)\b(?:\s+class|\s+struct)?(?:\s*\[\[.*?\]\])?"
                       r"(?:\s+alignas\s*\(.*?\))?\s*(\w+)?", re.S)
NAMESPACE_HEAD = re.compile(r"\bnamespace\b\s*([\w:]*)")
EXTERN_HEAD = re.compile(r'\bextern\s*"')
ASSIGNMENT = re.compile(r"(?<![=!<>+\-*/%&|^])=(?!=)")
MACRO = re.compile(r"[A-Z][A-Z0-9_]*")
NOT_A_NAME = {"noexcept", "decltype", "__attribute__", "alignas", "throw", "requires", "sizeof", "__declspec"}
QUALIFIED = re.compile(r"((?:~?[A-Za-z_]\w*\s*(?:<[^<>()]*>)?\s*::\s*)*~?[A-Za-z_]\w*)\s*$")
OPERATOR = re.compile(r"((?:[A-Za-z_]\w*\s*(?:<[^<>()]*>)?\s*::\s*)*)operator\b(.*)$", re.S)
LAST_NAME = re.compile(r"([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)*$")


def top_level(head):
    """The head with everything inside parentheses, brackets and a template's angles blanked."""
    head = re.sub(r"^\s*template\s*<.*?>", lambda m: blank(m.group(0)), head, flags=re.S)
    out = []
    depth = 0
    for c in head:
        if c in "([":
            depth += 1
        elif c in ")]" and depth:
            depth -= 1
            out.append(" ")
            continue
        out.append(" " if depth else c)
    return "".join(out)


def is_assignment(head):
    """Whether a head gives a value (a table, a variable set by a lambda) rather than a body."""
    flat = re.sub(r"\boperator\s*\S+", " ", top_level(head))
    return bool(ASSIGNMENT.search(flat))


def split_arguments(text):
    """The top-level comma-separated parts of an argument text."""
    parts, depth, current = [], 0, []
    for c in text:
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        if c == "," and depth == 0:
            parts.append("".join(current).strip())
            current = []
        else:
            current.append(c)
    parts.append("".join(current).strip())
    return parts


def parameter_lists(head):
    """The top-level parenthesised groups of a function's head, as (open, close) offsets, up to
    a constructor's member initialisers."""
    groups = []
    depth = 0
    opened = 0
    for i, c in enumerate(head):
        if c == "(":
            if depth == 0:
                opened = i
            depth += 1
        elif c == ")" and depth:
            depth -= 1
            if depth == 0:
                groups.append((opened, i))
        elif c == ":" and depth == 0 and groups and head[i - 1] != ":" and head[i + 1:i + 2] != ":":
            break
    return groups


def function_name(head, classes):
    """The name of the function whose head (the text before its body's brace) is given: the name
    before its parameter list, or a macro's name and first arguments."""
    groups = parameter_lists(head)
    for opened, closed in reversed(groups):
        before = head[:opened].rstrip()
        if re.search(r"\boperator\s*\(\s*\)$", before):
            before = before[:-2].rstrip() + "()"  # operator()(...): the name holds its own pair
        word = re.search(r"(\w*)$", before).group(1)
        if word in NOT_A_NAME or not before:
            continue
        if MACRO.fullmatch(word):
            arguments = split_arguments(head[opened + 1:closed])
            keep = 2 if "METHOD" in word else 1
            return "%s(%s)" % (word, ", ".join(arguments[:keep]))
        operator = OPERATOR.search(before)
        if operator:
            name = operator.group(1) + "operator" + normalise(operator.group(2))
        else:
            match = QUALIFIED.search(before)
            if not match:
                continue
            name = match.group(1)
        name = re.sub(r"\s*::\s*", "::", normalise(name))
        if classes and "::" not in name:
            name = "::".join(classes) + "::" + name
        return name
    return normalise(head)


def value_name(head):
    """The name of a table or variable whose braces hold its value."""
    before = head
    assignment = ASSIGNMENT.search(top_level(head))
    if assignment:
        before = head[:assignment.start()]
    match = LAST_NAME.search(before.rstrip())
    return match.group(1) if match else "file scope"


class Layout:
    """The functions of one file, as the spans their bodies cover, and the macros' spans."""

    def __init__(self, masked):
        self.starts = []
        self.spans = []  # (start, end, name, inside namespace Con)
        self.macros = []
        for match in PREPROCESSOR.finditer(masked):
            define = DEFINE.match(match.group(0).lstrip())
            self.macros.append((match.start(), match.end(), define.group(1) if define else None))
        shape = PREPROCESSOR.sub(lambda m: blank(m.group(0)), masked)
        self.shape = shape
        self._walk(shape)

    def _walk(self, shape):
        # Each frame: (kind, name, start, inside namespace Con); kinds "scope" (a namespace or a
        # class, which holds functions), "function" (a body or a table: a site's owner), "block".
        stack = [("scope", None, 0, False)]
        head_start = 0
        last_closed = None  # the function that closed at the last brace, for constructor bodies
        for match in BRACES.finditer(shape):
            token = match.group(0)
            position = match.start()
            if token == ";":
                head_start = position + 1
                last_closed = None
                continue
            if token == "}":
                kind, name, start, in_con = stack.pop() if len(stack) > 1 else stack[0]
                if kind == "function":
                    self.starts.append(start)
                    self.spans.append((start, position + 1, name, in_con))
                    last_closed = (name, start, in_con)
                else:
                    last_closed = None
                head_start = position + 1
                continue
            head = shape[head_start:position]
            head_start = position + 1
            kind = stack[-1][0]
            in_con = stack[-1][3]
            if kind != "scope":
                stack.append(("block", None, position, in_con))
                continue
            classes = [frame[1] for frame in stack
                       if frame[0] == "scope" and frame[1] and not frame[1].startswith("namespace ")]
            stripped = head.strip()
            if last_closed and (not stripped or stripped[0] in ",)"):
                # A constructor's body after a member initialised with braces: the function goes
                # on from where those braces began.
                self.starts.pop()
                self.spans.pop()
                name, start, in_con = last_closed
                stack.append(("function", name, start, in_con))
                last_closed = None
                continue
            last_closed = None
            namespace = NAMESPACE_HEAD.search(head)
            # A type's head: its keyword with no parameter list after it (a macro may stand before).
            type_heads = [m for m in TYPE_HEAD.finditer(head) if "(" not in head[m.end():]]
            type_head = type_heads[0] if type_heads else None
            if namespace and "(" not in head:
                name = namespace.group(1)
                stack.append(("scope", "namespace " + name, position, in_con or name == "Con"))
            elif EXTERN_HEAD.search(head):
                stack.append(("scope", "namespace ", position, in_con))
            elif type_head and type_head.group(1) != "enum" and not is_assignment(head):
                stack.append(("scope", type_head.group(2) or "", position, in_con))
            elif "(" not in head or is_assignment(head):
                stack.append(("function", value_name(head), position, in_con))
            else:
                name = function_name(head, classes)
                stack.append(("function", name, position, in_con or name.startswith("Con::")))

    def owner(self, offset):
        """The function (or table) a site at offset stands in, and whether it is inside namespace Con."""
        for start, end, name in self.macros:
            if start <= offset < end:
                return ("#define " + name if name else "preprocessor line"), False
        index = bisect.bisect_right(self.starts, offset) - 1
        if index >= 0:
            start, end, name, in_con = self.spans[index]
            if offset < end:
                return name, in_con
        # Outside any body: the variable or member the statement declares.
        statement_start = max(self.shape.rfind(c, 0, offset) for c in ";{}") + 1
        return value_name(self.shape[statement_start:offset].split("(")[0]), False


# The characters a raising form can begin with: "Con::" and "ConsoleHook::", "->" and "." before a
# member, isMethod, callbackIfDefined, the unqualified execute and evaluate, "new" and "make_"
# before an event class; each helper adds its own first letter. Checking it first spares the
# whole alternation at every other place of a file.
FIRST_CHARACTERS = "C-.iecnm"


def call_pattern(forms, first):
    """One pattern for the raising forms given as (pattern, naming index, kind); the group that
    matched tells which form, and the match ends at the call's '('."""
    return re.compile("(?=[%s])(?:%s)" % (re.escape(first), "|".join("(%s)\\s*\\(" % p for p, _, _ in forms)))


GENERAL_FORMS = [(pattern, index, "call") for pattern, index in RAISERS] + \
    [(pattern, index, "con") for pattern, index in UNQUALIFIED]
PATTERNS = {}


def forms_for(relative, event_classes):
    """The raising forms of one file: everywhere's, its class's helpers and the event classes."""
    helpers = tuple((name, index) for name, files, index in HELPERS if re.search(files, relative))
    key = (helpers, tuple(event_classes))
    if key not in PATTERNS:
        forms = GENERAL_FORMS + [(r"(?<![\w])" + re.escape(name), index, "helper") for name, index in helpers]
        forms += [(r"(?:\bnew\s+|\bmake_(?:unique|shared)\s*<\s*)" + re.escape(name) + r"(?:\s*>)?", None, "event")
                  for name in event_classes]
        # Words one of which every form holds: a file with none of them is passed over quickly.
        words = ["exec", "evaluate", "compileAndRun", "isMethod", "callbackIfDefined"]
        words += [name for name, _ in helpers] + list(event_classes)
        first = FIRST_CHARACTERS + "".join(name[0] for name, _ in helpers)
        PATTERNS[key] = (forms, call_pattern(forms, first), words)
    return PATTERNS[key]


UNQUALIFIED_DECLARATION = re.compile(r"\b(?:const\s+)?char\s*\*\s*$|\b(?:void|S32|bool)\s+$")


def scan_file(relative, text, event_classes=(CONSOLE_EVENT,)):
    """The (function, callback) keys of the raising sites in one file, in order of appearance."""
    text, masked = strip_comments(text)
    layout = None
    found = []
    covered = []  # spans of the calls found, so their quoted names are not counted again

    def where(offset):
        nonlocal layout
        if layout is None:
            layout = Layout(masked)
        return layout.owner(offset)

    def add(offset, keys, end):
        function, _ = where(offset)
        covered.append((offset, end))
        if ROAD_FUNCTIONS.match(function):
            return
        for key in keys:
            found.append((function, key))

    forms, pattern, words = forms_for(relative, event_classes)
    calls = pattern.finditer(masked) if any(word in masked for word in words) else ()
    for match in calls:
        number = match.lastindex
        _, index, kind = forms[number - 1]
        start = match.start()
        line_start = masked.rfind("\n", 0, start) + 1
        if kind == "con":
            if UNQUALIFIED_DECLARATION.search(masked[line_start:start]) or not where(start)[1]:
                continue  # a declaration of the name, or another namespace's function of that name
        elif kind == "helper" and masked[max(0, start - 2):start] == "::":
            # A member definition (Class::name) is no call, unless it is called that way.
            if not re.search(r"[=(,]|\breturn\b", masked[line_start:start]):
                continue
        args, end = call_arguments(text, match.end() - 1)
        if args is None:
            continue
        whole = normalise(text[match.end() - 1:end])
        if kind == "event":
            add(start, [whole], end)
            continue
        if any(DECLARATION.match(a) for a in args if a):
            continue
        add(start, keys_of(args, index, whole), end)
    for match in POINTER.finditer(masked) if "::e" in masked else ():
        add(match.start(), ["&" + match.group(0)], match.end())
    for match in CALLBACK_NAME.finditer(text):
        if masked[match.start()] != '"':
            continue  # inside a longer quote
        if not any(s <= match.start() < e for s, e in covered):
            function, _ = where(match.start())
            found.append((function, match.group(1)))
    ordered = []
    for key in found:
        if key not in ordered:
            ordered.append(key)
    return ordered


EVENT_CLASS = re.compile(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*(?:public\s+|private\s+|protected\s+)?(\w+)")


def event_classes(sources):
    """SimConsoleEvent and the classes made from it, at any depth."""
    parents = {}
    for text in sources.values():
        for match in EVENT_CLASS.finditer(text):
            parents[match.group(1)] = match.group(2)
    found = {CONSOLE_EVENT}
    changed = True
    while changed:
        changed = False
        for child, parent in parents.items():
            if parent in found and child not in found:
                found.add(child)
                changed = True
    return sorted(found)


def scan(root):
    engine = os.path.join(root, "engine")
    sources = {}
    for folder, dirs, files in os.walk(engine):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, engine).replace(os.sep, "/")
            if relative in DEFINING_FILES:
                continue
            with open(path, encoding="utf-8", errors="replace") as source:
                sources[relative] = source.read()
    events = event_classes(sources)
    sites = []
    for relative, text in sources.items():
        for function, key in scan_file(relative, text, events):
            sites.append(("engine/" + relative, function, key))
    return sites


ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|\s*`([^`]+)`\s*\|\s*`([^`]+)`\s*\|")
OLD_ROW = re.compile(r"^\|\s*`(engine/[^`]+)`\s*\|\s*`([^`]+)`\s*\|(\s*[^`\s].*)$")


def read_census(path):
    """The census rows as (file, function, callback, line), and the rows still in the form
    without a function, as (file, callback, line)."""
    rows = []
    old = []
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            match = ROW.match(line)
            if match:
                rows.append((match.group(1), match.group(2), match.group(3), number))
                continue
            match = OLD_ROW.match(line)
            if match:
                old.append((match.group(1), match.group(2), match.group(3).rstrip(), number))
    return rows, old


def row_text(site):
    return "| `%s` | `%s` | `%s` |" % site


def check(root):
    """The problems of the census against the tree: an empty list when it is complete."""
    sites = scan(root)
    rows, old = read_census(os.path.join(root, CENSUS))
    problems = []
    listed = {}
    for path, function, key, number in rows:
        if (path, function, key) in listed:
            problems.append("%s:%d: %s `%s` `%s` is listed twice" % (CENSUS, number, path, function, key))
        listed[(path, function, key)] = number
    old_rows = set()
    for path, key, rest, number in old:
        functions = sorted(f for p, f, k in sites if p == path and k == key)
        if not functions:
            problems.append("%s:%d: the row of %s `%s` names no function, and no site raises it: drop or correct it"
                            % (CENSUS, number, path, key))
            continue
        old_rows.update((path, f, key) for f in functions)
        problems.append("%s:%d: the row of %s `%s` names no function: write it as\n%s"
                        % (CENSUS, number, path, key,
                           "\n".join("    %s%s" % (row_text((path, f, key)), rest) for f in functions)))
    found = set(sites)
    missing = sorted(site for site in found if site not in listed and site not in old_rows)
    for site in missing:
        problems.append("%s raises `%s` in `%s`, which %s does not list: add the row\n    %s"
                        " the object it is raised on | what the code touches after the call returns | safe or mended |"
                        % (site[0], site[2], site[1], CENSUS, row_text(site)))
    for (path, function, key), number in sorted(listed.items(), key=lambda item: item[1]):
        if (path, function, key) not in found:
            problems.append("%s:%d: no site answers the row %s: drop or correct it"
                            % (CENSUS, number, row_text((path, function, key))))
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", action="store_true", help="print the sites found")
    default_root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("root", nargs="?", default=default_root)
    options = parser.parse_args(argv)
    if options.list:
        for site in scan(options.root):
            print(row_text(site))
        return 0
    try:
        problems = check(options.root)
    except OSError as error:
        print("%s: cannot be read: %s" % (CENSUS, error))
        return 2
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
