#!/usr/bin/env python3
"""Checks that the first build scripts/play.sh starts stays small.

usage: checkPlayBuild.py ROOT

A newcomer's first command builds the engine alone, in batches of files. This configures a
throwaway tree with the options play.sh gives its build folder and counts the commands Ninja would
run for the `zemora` executable: at most MAX_COMMANDS (one file at a time it is some 500). It also
checks that play.sh gives the options scripts/test.sh gives the same folder, so that running one
after the other never makes the tree configure and compile anew. Each failure prints "FAILED:".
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


def main():
    root = sys.argv[1]
    failures = []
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
