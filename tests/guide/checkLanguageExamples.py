#!/usr/bin/env python3
"""Runs every example of a markdown page through the engine and compares what it prints.

usage: checkLanguageExamples.py ZEMORA PAGE.md

An example is a ```cs block followed by the line "prints:" and a ```text block: the script runs
as the entry script of a game folder of its own and what it prints (after the engine's start-up
lines) must equal the text, where "<game>" stands for the game folder's full path. A
```cs file=NAME block is a file the next example finds in its folder. A ```cs block with neither
fails the check, so no example goes unchecked. Each failure prints "FAILED:".
"""
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

MARK = "--- the example starts here ---"
FENCE = re.compile(r"^```(\S*)(?:[ \t]+file=(\S+))?[ \t]*$")


def readBlocks(lines):
    """Yields (kind, fileName, text, lineNumber, followedByPrints) for every fenced block."""
    i = 0
    while i < len(lines):
        match = FENCE.match(lines[i])
        if not match:
            i += 1
            continue
        start = i + 1
        end = start
        while end < len(lines) and lines[end].rstrip() != "```":
            end += 1
        if end == len(lines):
            raise SystemExit(f"FAILED: line {start}: the block never closes")
        text = "".join(line + "\n" for line in lines[start:end])
        after = end + 1
        followed = after < len(lines) and lines[after].strip() == "prints:"
        yield match.group(1), match.group(2), text, start, followed
        i = end + 1


def collectExamples(page):
    with open(page, encoding="utf-8") as f:
        lines = f.read().split("\n")
    examples = []
    files = {}
    pending = None
    for kind, fileName, text, line, followed in readBlocks(lines):
        if pending is not None:
            if kind != "text":
                raise SystemExit(f"FAILED: line {pending[1]}: \"prints:\" is not followed by a text block")
            examples.append((pending[0], pending[1], text, pending[2]))
            pending = None
            continue
        if kind != "cs":
            continue
        if fileName:
            files[fileName] = text
        elif followed:
            pending = (text, line, files)
            files = {}
        else:
            raise SystemExit(f"FAILED: line {line}: an example without \"prints:\" and its answer")
    if pending is not None:
        raise SystemExit(f"FAILED: line {pending[1]}: \"prints:\" has no answer")
    return examples


def run(zemora, script, files, root):
    folder = tempfile.mkdtemp(dir=root)
    for name, text in files.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)
    # The mark before the example's first line (on that line, so the console's line numbers stay
    # the page's) ends the engine's start-up lines. An example that schedules its own end quits
    # itself; the others end with the script.
    script = f'echo("{MARK}");' + script
    if "quit()" not in script:
        script += "quit();\n"
    with open(os.path.join(folder, "main.cs"), "w", encoding="utf-8") as f:
        f.write(script)
    env = dict(os.environ, ZEMORA_AUTO_ANSWER="1", XDG_DATA_HOME=os.path.join(folder, ".userdata"))
    env.pop("DISPLAY", None)
    try:
        done = subprocess.run([zemora, "-project", folder], env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        return None, "did not quit within 60 seconds"
    out = done.stdout.decode("utf-8", "replace")
    if MARK + "\n" not in out:
        return out, f"exit code {done.returncode}, never started the example"
    out = out.split(MARK + "\n", 1)[1].replace(os.path.realpath(folder), "<game>").replace(folder, "<game>")
    return out, f"exit code {done.returncode}"


def main():
    zemora, page = sys.argv[1], sys.argv[2]
    examples = collectExamples(page)
    if not examples:
        print(f"FAILED: {page} holds no example")
        return 1
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            futures = [pool.submit(run, zemora, script, files, root) for script, _, _, files in examples]
            for (script, line, expected, _), future in zip(examples, futures):
                got, how = future.result()
                if got != expected:
                    failures += 1
                    print(f"FAILED: the example at line {line} ({how}) printed:\n{got}--- instead of:\n{expected}---")
    print(f"{len(examples) - failures} of {len(examples)} examples print what the page says")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
