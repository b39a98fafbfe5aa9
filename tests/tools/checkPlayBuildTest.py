#!/usr/bin/env python3
"""The package half of the first command's check on small trees made here: each case is a package
list, the install lines of play.sh and test.sh, and what the check must report (nothing when
play.sh installs the engine's packages alone and test.sh all of them)."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # the source tree stays as it is
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checkPlayBuild  # noqa: E402

PACKAGES = """# A list as the project keeps it.
[engine]
cmake
libsdl2-dev   # a comment after a package

[tests]
libgtest-dev
valgrind
"""
PLAY = 'bash "$root/scripts/install-deps.sh" engine'
TEST = 'bash "$root/scripts/install-deps.sh" engine tests || { echo failed; exit 1; }'

CASES = [
    # (what, the package list, play.sh's install line, test.sh's, the words each problem holds)
    ("play.sh installs the engine's section, test.sh both", PACKAGES, PLAY, TEST, []),
    ("a package of the tests' section planted in the engine's", PACKAGES.replace("cmake\n", "cmake\nvalgrind\n"),
     PLAY, TEST, [["play.sh would install valgrind", "[engine]"]]),
    ("play.sh installs the tests' section too", PACKAGES, PLAY + " tests", TEST, [["play.sh installs the [tests]"]]),
    ("play.sh names a section the list lacks", PACKAGES, PLAY + " tools", TEST, [["[tools]", "lacks"]]),
    ("play.sh installs nothing through the list", PACKAGES, "apt-get install -y cmake", TEST,
     [["play.sh does not call"]]),
    ("test.sh leaves the tests' section out", PACKAGES, PLAY, TEST.replace(" tests", ""), [["test.sh", "['tests']"]]),
    ("a package above every section", "ccache\n" + PACKAGES, PLAY, TEST, [["installed by no script", "ccache"]]),
    ("no tests' section", PACKAGES.replace("[tests]", "[tools]"), PLAY, TEST.replace("tests", "tools"),
     [["no [tests] section"]]),
]


class PlayPackagesCheckTest(unittest.TestCase):
    def test_cases(self):
        for what, packages, play, test, expected in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                for path, text in (("deps/debian-packages.txt", packages),
                                   ("scripts/play.sh", "#!/usr/bin/env bash\nset -e\n" + play + "\n"),
                                   ("scripts/test.sh", "#!/usr/bin/env bash\n" + test + "\n")):
                    os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                    with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                        out.write(text)
                problems = checkPlayBuild.packageProblems(root)
                self.assertEqual(len(problems), len(expected), problems)
                for problem, words in zip(problems, expected):
                    for word in words:
                        self.assertIn(word, problem)


if __name__ == "__main__":
    unittest.main()
