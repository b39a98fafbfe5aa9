#!/usr/bin/env python3
"""Runs every example of a markdown page through the engine and compares what it prints.

usage: checkLanguageExamples.py [--files DIR] ZEMORA PAGE.md

An example is a ```cs block followed by the line "prints:" and a ```text block: the script runs
as the entry script of a game folder of its own and what it prints (after the engine's start-up
lines) must equal the text, where "<game>" stands for the game folder's full path. A
```cs file=NAME block is a file the next example finds in its folder. A ```cs block with neither
fails the check, so no example goes unchecked. Each failure prints "FAILED:".

Examples run without a display, so that none opens a window, except a ```cs window block: that
one keeps DISPLAY (the check then runs under a virtual display) and fails without one; the
display's own report (from "Video Init:" to "Max Texture Size reported as: N", and from "Shutting
down the OpenGL display device..." to the end) is left out of what it printed, as it names the
machine's driver. With --files, every example's folder starts with a copy of DIR's files
(pictures, sounds, archives that a page cannot hold as text).
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

MARK = "--- the example starts here ---"
FENCE = re.compile(r"^```(\S*)((?:[ \t]+\S+)*)[ \t]*$")


def readBlocks(lines):
    """Yields (kind, words, text, lineNumber, followedByPrints) for every fenced block, where words
    are the ones after the kind ("file=NAME", "window")."""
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
        yield match.group(1), match.group(2).split(), text, start, followed
        i = end + 1


def collectExamples(page):
    with open(page, encoding="utf-8") as f:
        lines = f.read().split("\n")
    examples = []
    files = {}
    pending = None
    for kind, words, text, line, followed in readBlocks(lines):
        if pending is not None:
            if kind != "text":
                raise SystemExit(f"FAILED: line {pending[1]}: \"prints:\" is not followed by a text block")
            examples.append((pending[0], pending[1], text, pending[2], pending[3]))
            pending = None
            continue
        if kind != "cs":
            continue
        fileName = next((w[len("file="):] for w in words if w.startswith("file=")), None)
        unknown = [w for w in words if w != "window" and not w.startswith("file=")]
        if unknown:
            raise SystemExit(f"FAILED: line {line}: unknown words after ```cs: {' '.join(unknown)}")
        if fileName:
            files[fileName] = text
        elif followed:
            pending = (text, line, files, "window" in words)
            files = {}
        else:
            raise SystemExit(f"FAILED: line {line}: an example without \"prints:\" and its answer")
    if pending is not None:
        raise SystemExit(f"FAILED: line {pending[1]}: \"prints:\" has no answer")
    return examples


def run(zemora, script, files, window, shared, root):
    if window and not os.environ.get("DISPLAY"):
        return None, "a window example, but there is no display to open it on"
    folder = tempfile.mkdtemp(dir=root)
    if shared:
        shutil.copytree(shared, folder, dirs_exist_ok=True)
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
    if not window:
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
    if window:
        out = withoutDisplayReport(out)
    return out, f"exit code {done.returncode}"


def withoutDisplayReport(out):
    """What a window example printed, without the lines the display's start and end print."""
    kept = []
    inReport = False
    for line in out.split("\n"):
        if line == "Shutting down the OpenGL display device...":
            kept.append("")
            break
        if line == "Video Init:":
            inReport = True
        elif inReport and line.startswith("Max Texture Size reported as:"):
            inReport = False
        elif not inReport:
            kept.append(line)
    return "\n".join(kept)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--files")
    parser.add_argument("zemora")
    parser.add_argument("page")
    args = parser.parse_args()
    zemora, page = args.zemora, args.page
    examples = collectExamples(page)
    if not examples:
        print(f"FAILED: {page} holds no example")
        return 1
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            futures = [pool.submit(run, zemora, script, files, window, args.files, root)
                       for script, _, _, files, window in examples]
            for (script, line, expected, _, _), future in zip(examples, futures):
                got, how = future.result()
                if got != expected:
                    failures += 1
                    print(f"FAILED: the example at line {line} ({how}) printed:\n{got}--- instead of:\n{expected}---")
    print(f"{len(examples) - failures} of {len(examples)} examples print what the page says")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
