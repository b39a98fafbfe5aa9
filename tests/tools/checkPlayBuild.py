#!/usr/bin/env python3
"""Checks that the first command, scripts/play.sh, stays small: what it installs and what it builds.

usage: checkPlayBuild.py ROOT

A newcomer's first command installs only what building and running a game needs: the sections of
deps/debian-packages.txt that play.sh hands scripts/install-deps.sh must hold no package of the
tests' section, and scripts/test.sh must install every section. It then builds the engine alone, in
batches of files: this configures a throwaway tree with the options play.sh gives its build folder
and counts the commands Ninja would run for the `zemora` executable: at most MAX_COMMANDS (one file
at a time it is some 500). It also checks that play.sh gives the options scripts/test.sh gives the
same folder, so that running one after the other never makes the tree configure and compile anew.
Each failure prints "FAILED:".
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

MAX_COMMANDS = 150


def scriptOptions(path, pattern):
    """The cmake options a script's line matching pattern gives (the words starting with -D)."""
    with open(path, encoding="utf-8") as f:
        match = re.search(pattern, f.read(), re.MULTILINE)
    if not match:
        return None
    return [word for word in shlex.split(match.group(1)) if word.startswith("-D")]


TESTS_SECTION = "tests"


def packageSections(path):
    """The packages of each section of a package list, in order: [(section, [packages])]. Lines
    before the first "[section]" line belong to the section None."""
    sections = [(None, [])]
    with open(path, encoding="utf-8") as f:
        for line in f:
            word = "".join(line.split("#", 1)[0].split())
            if re.fullmatch(r"\[.*\]", word):
                sections.append((word[1:-1], []))
            elif word:
                sections[-1][1].append(word)
    return sections


def installedSections(path):
    """The sections a script hands scripts/install-deps.sh, or None when it does not call it."""
    with open(path, encoding="utf-8") as f:
        match = re.search(r'scripts/install-deps\.sh"?((?:[ \t]+[\w-]+)*)', f.read())
    return match.group(1).split() if match else None


def packageProblems(root):
    """What is wrong with the packages play.sh and test.sh install."""
    problems = []
    sections = packageSections(os.path.join(root, "deps", "debian-packages.txt"))
    listed = {name: packages for name, packages in sections if name is not None}
    if sections[0][1]:
        problems.append(f"packages before the first section are installed by no script: {sections[0][1]}")
    if TESTS_SECTION not in listed:
        problems.append(f"deps/debian-packages.txt has no [{TESTS_SECTION}] section")
    tests = set(listed.get(TESTS_SECTION, []))
    for script, wholeList in (("play.sh", False), ("test.sh", True)):
        asked = installedSections(os.path.join(root, "scripts", script))
        if asked is None:
            problems.append(f"{script} does not call scripts/install-deps.sh")
            continue
        for section in asked:
            if section not in listed:
                problems.append(f"{script} installs the section [{section}], which deps/debian-packages.txt lacks")
        if wholeList:
            left = [name for name in listed if name not in asked]
            if left:
                problems.append(f"{script} does not install the sections {left}")
        elif TESTS_SECTION in asked:
            problems.append(f"{script} installs the [{TESTS_SECTION}] section")
        else:
            for section in asked:
                for package in listed.get(section, []):
                    if package in tests:
                        problems.append(f"{script} would install {package}, a package of the [{TESTS_SECTION}] "
                                        f"section (in [{section}])")
    return problems


def main():
    root = sys.argv[1]
    failures = packageProblems(root)
    play = scriptOptions(os.path.join(root, "scripts", "play.sh"), r"^buildOptions=\((.*)\)$")
    # release() { bash "$root/scripts/build.sh" "$root/build" -D... &&
    test = scriptOptions(os.path.join(root, "scripts", "test.sh"), r'scripts/build\.sh" "\$root/build" (.*?)(?:&&|$)')
    if play is None or test is None:
        print(f"FAILED: the build options were not found (play.sh: {play}, test.sh: {test})")
        return 1
    if sorted(play) != sorted(test):
        failures.append(f"play.sh configures build/ with {play}, test.sh with {test}")
    with tempfile.TemporaryDirectory() as tree:
        configured = subprocess.run(["cmake", "-S", root, "-B", tree, "-G", "Ninja", *play],
                                    capture_output=True, text=True)
        if configured.returncode != 0:
            sys.stdout.write(configured.stdout + configured.stderr)
            print("FAILED: the tree did not configure")
            return 1
        listed = subprocess.run(["ninja", "-C", tree, "-t", "commands", "zemora"], capture_output=True, text=True)
        commands = len(listed.stdout.splitlines())
        print(f"play.sh's first build runs {commands} commands")
        if listed.returncode != 0 or commands == 0:
            failures.append(f"ninja could not list the commands: {listed.stderr.strip()}")
        elif commands > MAX_COMMANDS:
            failures.append(f"play.sh's first build runs {commands} commands, more than {MAX_COMMANDS}")
    for failure in failures:
        print(f"FAILED: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
