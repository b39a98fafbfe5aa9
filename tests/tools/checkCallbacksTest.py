#!/usr/bin/env python3
"""The callback census check on a small tree made here.

The first table holds one case for each way native code can run script: the file is scanned
with an empty census and must fail naming exactly the rows the case expects (the row to add,
as the check prints it), then pass once those rows are listed. The second holds what is no
site. The last cases edit the census of one file: a site left out, a row whose site went, a
second raise of a listed name in another function, a row listed twice, and a row without its
function column."""

import os
import re
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # the source tree stays as it is
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checkCallbacks  # noqa: E402

THING = "engine/thing/thing.cpp"

# (what, file, source, the (function, callback) rows the check must ask for)
RAISING_FORMS = [
    ("a method by its arguments", THING,
     "void Thing::poke() { Con::execute(this, argc, argv); }",
     [("Thing::poke", "(this, argc, argv)")]),
    ("a method named inline", THING,
     "void Thing::poke() { Con::executeArgs(this, 2, \"onPoke\", text); }",
     [("Thing::poke", "onPoke")]),
    ("both names of a choice", THING,
     "void Thing::poke() { Con::executeArgs(this, 1, mOpen ? \"onOpened\" : \"onClosed\"); }",
     [("Thing::poke", "onOpened"), ("Thing::poke", "onClosed")]),
    ("a function by its arguments", THING,
     "void Thing::poke() { Con::executeFunction(argc, argv); }",
     [("Thing::poke", "(argc, argv)")]),
    ("a function named inline, over two lines", THING,
     "void Thing::poke()\n{\n   Con::executeFunctionArgs(1,\n                            \"onGlobal\");\n}",
     [("Thing::poke", "onGlobal")]),
    ("a line of script", THING,
     "void Thing::poke() { Con::evaluate(mConsoleCommand, false); }",
     [("Thing::poke", "mConsoleCommand")]),
    ("a formatted line of script", THING,
     "void Thing::poke() { Con::evaluateFormatted(\"$temp = %s;\", text); }",
     [("Thing::poke", "\"$temp = %s;\"")]),
    ("a namespace entry run", THING,
     "void Thing::poke(Namespace::Entry* entry) { entry->execute(argc, argv); }",
     [("Thing::poke", "(argc, argv)")]),
    ("a namespace entry run on an object", THING,
     "void Thing::poke(Namespace::Entry* entry) { keep(entry->executeOn(this, argc, argv)); }",
     [("Thing::poke", "(this, argc, argv)")]),
    ("a posted console event", THING,
     "void Thing::poke() { Sim::postEvent(this, new SimConsoleEvent(2, argv, false), 0); }",
     [("Thing::poke", "(2, argv, false)")]),
    ("a console event made by make_unique", THING,
     "void Thing::poke() { auto event = std::make_unique<SimConsoleEvent>(argc, argv, true); post(event); }",
     [("Thing::poke", "(argc, argv, true)")]),
    ("a posted event of a class made from the console event's", THING,
     "class LaterEvent : public SimConsoleEvent {};\n"
     "void Thing::poke() { Sim::postEvent(this, new LaterEvent(2, argv, true), 0); }",
     [("Thing::poke", "(2, argv, true)")]),
    ("the console hook", "engine/platform/thing.cpp",
     "void Video::poke() { ConsoleHook::evaluate(\"resetCanvas();\"); }",
     [("Video::poke", "\"resetCanvas();\"")]),
    ("the console's evaluate kept as a pointer", THING,
     "void Thing::install() { ConsoleHook::install({ &Con::isActive, &Con::evaluate }); }",
     [("Thing::install", "&Con::evaluate")]),
    ("a console call kept as a pointer in a table", THING,
     "static const Runner kRunners[] = { { \"call\", Con::executeFunction } };",
     [("kRunners", "&Con::executeFunction")]),
    ("a code block compiled and run", THING,
     "void Thing::poke() { block->compileAndRun(nullptr, text.c_str(), false, 0); }",
     [("Thing::poke", "text.c_str()")]),
    ("a code block run", THING,
     "void Thing::poke() { block->exec(0, name, nullptr, 0, nullptr, false, nullptr); }",
     [("Thing::poke", "(0, name, nullptr, 0, nullptr, false, nullptr)")]),
    ("a code block's method run", THING,
     "void Thing::poke() { code.execMethod(0, name, space, id, 2, argv, nullptr); }",
     [("Thing::poke", "(0, name, space, id, 2, argv, nullptr)")]),
    ("an unqualified call inside namespace Con", "engine/console/thing.cpp",
     "namespace Con\n{\n   void poke(SimObject* object) { execute(object, argc, argv); }\n}",
     [("poke", "(object, argc, argv)")]),
    ("an unqualified call inside a Con:: function", "engine/console/thing.cpp",
     "void Con::poke(const char* text) { evaluate(text, false, nullptr); }",
     [("Con::poke", "text")]),
    ("a method guard", THING,
     "bool Thing::asks() { return isMethod(\"onAsk\"); }",
     [("Thing::asks", "onAsk")]),
    ("the GUI helper", THING,
     "void Thing::onWake() { callbackIfDefined(\"onWoken\"); }",
     [("Thing::onWake", "onWoken")]),
    ("a class's own helper", "engine/util/undo.cpp",
     "void UndoManager::undo() { raise(\"onUndo\"); }",
     [("UndoManager::undo", "onUndo")]),
    ("a callback name a table holds", THING,
     "static const char* kTable[] = {\"onTabled\"};",
     [("kTable", "onTabled")]),
    ("a callback name kept in a variable", THING,
     "CachedInternedName gOnAddName(\"onAdd\");",
     [("gOnAddName", "onAdd")]),
    ("a script method", THING,
     "CONSOLE_METHOD(Thing, poke, void, 2, 2, \"obj.poke()\") { Con::executeArgs(object, 1, \"onPoked\"); }",
     [("CONSOLE_METHOD(Thing, poke)", "onPoked")]),
    ("a script function", THING,
     "CONSOLE_FUNCTION(pokeAll, void, 1, 1, \"pokeAll()\") { Con::executeFunctionArgs(1, \"onPokedAll\"); }",
     [("CONSOLE_FUNCTION(pokeAll)", "onPokedAll")]),
    ("a member defined in its class, in a header", "engine/thing/thing.h",
     "namespace Game\n{\nclass Thing : public SimObject\n{\npublic:\n"
     "   void poke() { Con::executeArgs(this, 1, \"onInline\"); }\n};\n}",
     [("Thing::poke", "onInline")]),
    ("a member of a class after a macro without a semicolon", "engine/thing/thing.h",
     "DECLARE_CONSOLE_TYPE(TypeThing)\nclass Thing : public SimObject\n{\n"
     "   void poke() { Con::executeArgs(this, 1, \"onInline\"); }\n};",
     [("Thing::poke", "onInline")]),
    ("a script method after a macro without a semicolon", THING,
     "THING_METHODS(Thing, \"x\")\n"
     "CONSOLE_METHOD(Thing, poke, void, 2, 2, \"\") { Con::executeArgs(object, 1, \"onPoked\"); }",
     [("CONSOLE_METHOD(Thing, poke)", "onPoked")]),
    ("a call operator", THING,
     "void Thing::operator()(S32 times) { Con::executeArgs(this, 1, \"onCalled\"); }",
     [("Thing::operator()", "onCalled")]),
    ("a lambda kept in a variable", THING,
     "static const auto kRaise = [](SimObject* o) { Con::executeArgs(o, 1, \"onLater\"); };",
     [("kRaise", "onLater")]),
    ("a lambda inside a function", THING,
     "void Thing::pokeAll() { each([&](SimObject* o) { Con::executeArgs(o, 1, \"onEach\"); }); }",
     [("Thing::pokeAll", "onEach")]),
    ("a constructor that sets members with braces", THING,
     "Thing::Thing() : mCount{0}, mName{\"x\"} { Con::evaluateFormatted(\"$made = %d;\", 1); }",
     [("Thing::Thing", "\"$made = %d;\"")]),
    ("a constructor that sets members with parentheses around braces", THING,
     "Thing::Thing() : mItems(new Item[4]{}), mCount(0) { Con::evaluate(mInit); }",
     [("Thing::Thing", "mInit")]),
    ("a file of another suffix", "engine/thing/thing.cc",
     "void Thing::poke() { Con::executeArgs(this, 1, \"onPoke\"); }",
     [("Thing::poke", "onPoke")]),
    ("a raise inside a macro", "engine/thing/thing.h",
     "#define RAISE_POKE(object) \\\n   Con::executeArgs(object, 1, \"onMacro\")\n",
     [("#define RAISE_POKE", "onMacro")]),
]

# (what, file, source): nothing in these runs script from native code.
NO_SITES = [
    ("comments and usage texts", THING,
     "void Thing::poke()\n{\n   // Con::executeArgs(this, 1, \"onCommented\") is no site.\n"
     "   /* Con::evaluate(text); */\n   Con::printf(\"usage: obj.isMethod(name)\");\n}"),
    ("the roads' own definitions", "engine/script/runtime.cpp",
     "const char* Con::executeFunction(S32 argc, const char** argv) { return entry->execute(argc, argv, frames); }\n"
     "const char* Con::executeArgs(SimObject* object, S32 argc, ...) { return execute(object, argc, argv, false); }\n"
     "const char* Namespace::Entry::execute(S32 argc, const char** argv)\n"
     "{ return code->exec(0, argv[0], ns, 2, argv, false, 0, -1); }\n"
     "void ConsoleHook::evaluate(const char* text) { gConsole.evaluate(text, false, nullptr); }"),
    ("a member execute without arguments (a file dialog's)", THING,
     "bool Thing::open() { return dialog->execute(); }"),
    ("an unqualified call outside namespace Con", THING,
     "F32 Filter::at(F32 x) const { return evaluate(x); }"),
    ("a declaration of the console's calls", "engine/thing/thing.h",
     "namespace Con\n{\n"
     "   const char* evaluate(const char* text, bool echo = false, const char* fileName = nullptr);\n}"),
]


def write(root, relative, text):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text)


def write_census(root, rows):
    lines = ["| File | Function | Callback | Raised on | After the call returns | State |", "|---|---|---|---|---|---|"]
    lines += ["| `%s` | `%s` | `%s` | the thing | nothing | safe |" % row for row in rows]
    write(root, os.path.join("docs", "callbacks.md"), "\n".join(lines) + "\n")


ASKED = re.compile(r"^\s*\|\s*`([^`]+)`\s*\|\s*`([^`]+)`\s*\|\s*`([^`]+)`\s*\|", re.M)


def asked_rows(problems):
    """The rows the check asks to add, read from its output as a maker would copy them."""
    return sorted(ASKED.findall("\n".join(p for p in problems if "does not list" in p)))


def stale_rows(problems):
    """The rows the check calls answered by no site."""
    return [ASKED.search(p.split("the row", 1)[1]).groups() for p in problems if "no site answers" in p]


class CallbackCensusCheckTest(unittest.TestCase):
    def test_each_raising_form_fails_until_listed(self):
        for what, relative, source, expected in RAISING_FORMS:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                write(root, relative, source + "\n")
                write_census(root, [])
                problems = checkCallbacks.check(root)
                self.assertEqual(asked_rows(problems), sorted((relative, f, k) for f, k in expected),
                                 "\n".join(problems))
                write_census(root, [(relative, f, k) for f, k in expected])
                self.assertEqual(checkCallbacks.check(root), [])

    def test_what_is_no_site(self):
        for what, relative, source in NO_SITES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                write(root, relative, source + "\n")
                write_census(root, [])
                self.assertEqual(checkCallbacks.check(root), [])

    def test_census_edits(self):
        source = ("void Thing::poke()\n"
                  "{ Con::executeArgs(this, 1, \"onPoke\"); Con::executeFunctionArgs(1, \"onGlobal\"); }\n"
                  "void Thing::prod() { if (isMethod(\"onPoke\")) Con::executeArgs(this, 1, \"onPoke\"); }\n")
        rows = [("Thing::poke", "onPoke"), ("Thing::poke", "onGlobal"), ("Thing::prod", "onPoke")]
        cases = [
            # (what, rows listed, rows the check asks for, rows it calls stale)
            ("every site listed", rows, [], []),
            ("a site left out", [r for r in rows if r[1] != "onGlobal"], [("Thing::poke", "onGlobal")], []),
            ("a second raise of a listed name in another function", rows[:2], [("Thing::prod", "onPoke")], []),
            ("a row whose site went", rows + [("Thing::poke", "onGone")], [], [("Thing::poke", "onGone")]),
            ("a row naming the wrong function", rows[1:] + [("Thing::push", "onPoke")], [("Thing::poke", "onPoke")],
             [("Thing::push", "onPoke")]),
        ]
        with tempfile.TemporaryDirectory() as root:
            write(root, THING, source)
            for what, listed, asked, stale in cases:
                with self.subTest(what):
                    write_census(root, [(THING,) + row for row in listed])
                    problems = checkCallbacks.check(root)
                    self.assertEqual(asked_rows(problems), sorted((THING,) + row for row in asked), "\n".join(problems))
                    self.assertEqual(stale_rows(problems), [(THING,) + row for row in stale], "\n".join(problems))

    def test_a_row_without_its_function_is_named(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, THING, "void Thing::poke() { Con::executeArgs(this, 1, \"onPoke\"); }\n")
            write(root, os.path.join("docs", "callbacks.md"),
                  "| File | Callback | Raised on | After | State |\n|---|---|---|---|---|\n"
                  "| `%s` | `onPoke` | the thing | nothing | safe |\n" % THING)
            problems = checkCallbacks.check(root)
            self.assertEqual(len(problems), 1, "\n".join(problems))
            self.assertIn("names no function", problems[0])
            self.assertIn("| `%s` | `Thing::poke` | `onPoke` | the thing | nothing | safe |" % THING, problems[0])

    def test_a_row_listed_twice(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, THING, "void Thing::poke() { Con::executeArgs(this, 1, \"onPoke\"); }\n")
            write_census(root, [(THING, "Thing::poke", "onPoke")] * 2)
            problems = checkCallbacks.check(root)
            self.assertEqual(len(problems), 1, "\n".join(problems))
            self.assertIn("listed twice", problems[0])


if __name__ == "__main__":
    unittest.main()
