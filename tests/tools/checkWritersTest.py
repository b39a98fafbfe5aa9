#!/usr/bin/env python3
"""The writers check on a small tree made here: each case plants a source file under engine/ and
gives the check's list, and names what the check must report: the sites (line and form) that open
a file for writing unlisted, and the rows that answer no site any more."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # the source tree stays as it is
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checkWriters  # noqa: E402

PLANTED = "engine/game/saver.cpp"
LOG = "engine/game/log.cpp"

# A file that grows on purpose, listed, so that every case also shows a listed site passing.
LOG_SOURCE = """
void openLog()
{
   gLog = std::fopen("game_log.txt", "a");
}
"""
LOG_ROW = (LOG, 'fopen "a"', "the game's log, which grows")


def saver(body):
    """A saver whose body holds the planted lines, the first of them on line 4."""
    return "void save(const char* path)\n{\n   FileStream in;\n" + body + "\n}\n"


CASES = [
    # (what, the planted saver's body, extra rows of the list, [(line, form)] unlisted, stale forms)
    ("fopen for writing", '   FILE* f = fopen(path, "w");', [], [(4, 'fopen "w"')], []),
    ("fopen through std::, appending", '   auto* f = std::fopen(path, "ab");', [], [(4, 'fopen "ab"')], []),
    ("fopen for update", '   FILE* f = fopen(path, "r+");', [], [(4, 'fopen "r+"')], []),
    ("fopen with a mode chosen elsewhere", "   FILE* f = fopen(path,\n                   mode);", [],
     [(4, "fopen ?")], []),
    ("freopen onto a file", '   freopen(path, "w", stdout);', [], [(4, 'freopen "w"')], []),
    ("fopen that only reads", '   FILE* f = fopen(path, "rb");', [], [], []),
    ("a FileStream write mode", "   in.open(path, FileStream::Write);", [], [(4, "FileStream::Write")], []),
    ("a write mode handed along", "   const auto mode = FileStream::WriteAppend;\n   in.open(path, mode);", [],
     [(4, "FileStream::WriteAppend")], []),
    ("an unqualified mode in a stream's own open", "   open(nullptr, ReadWrite);", [], [(4, "open ReadWrite")],
     []),
    ("a FileStream read", "   in.open(path, FileStream::Read);", [], [], []),
    ("the exclusive create", "   in.createNew(path);", [], [(4, "createNew")], []),
    ("the host's exclusive create", "   Host::createFileExclusive(path);", [], [(4, "createFileExclusive")], []),
    ("the host's exclusive mode", "   Host::openFile(path, Host::FileOpenMode::CreateExclusive, &h);", [],
     [(4, "Host::FileOpenMode::CreateExclusive")], []),
    ("system write flags", "   int fd = ::open(path, O_WRONLY | O_CREAT, 0644);", [], [(4, "O_WRONLY"), (4, "O_CREAT")],
     []),
    ("a system read", "   int fd = ::open(path, O_RDONLY | O_CLOEXEC);", [], [], []),
    ("std::ofstream", "   std::ofstream out(path);", [], [(4, "ofstream")], []),
    ("std::fstream", "   std::fstream out(path, std::ios::out);", [], [(4, "fstream")], []),
    ("std::ifstream", "   std::ifstream source(path);", [], [], []),
    ("a copy of a file", "   std::filesystem::copy_file(path, other);", [], [(4, "copy_file")], []),
    ("a file cut short, and a text's own truncate", "   ::truncate(path, 0);\n   name.truncate(8);", [],
     [(4, "truncate")], []),
    ("names in comments and texts", '   // fopen(path, "w") once saved here.\n   /* std::ofstream out(path);\n'
     '      in.createNew(path); */\n   Con::printf("fopen(path, \\"w\\") or O_CREAT");', [], [], []),
    ("a listed site", '   FILE* f = fopen(path, "w");', [(PLANTED, 'fopen "w"', "planted")], [], []),
    ("a listed file with another form", '   in.open(path, FileStream::Write);\n   in.createNew(path);',
     [(PLANTED, "FileStream::Write", "planted")], [(5, "createNew")], []),
    ("a row whose site went", "", [(PLANTED, "createNew", "gone")], [], ["createNew"]),
]


class WritersCheckTest(unittest.TestCase):
    def test_cases(self):
        for what, body, rows, unlisted, stale in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                for path, text in ((PLANTED, saver(body)), (LOG, LOG_SOURCE)):
                    os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                    with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                        out.write(text)
                problems = checkWriters.check(root, [LOG_ROW] + rows)
                reported = []
                for problem in problems:
                    if "outside the crash-safe writer" in problem:
                        where, form = problem.split(" (", 1)[0], problem.split("(", 1)[1].split(")")[0]
                        self.assertTrue(where.startswith(PLANTED + ":"), problem)
                        reported.append((int(where.split(":")[1]), form))
                self.assertEqual(reported, unlisted, "\n".join(problems))
                self.assertEqual([p.split(" with ")[1].split(":")[0] for p in problems if "no longer" in p], stale,
                                 "\n".join(problems))
                self.assertEqual(len(problems), len(unlisted) + len(stale), "\n".join(problems))


if __name__ == "__main__":
    unittest.main()
