#!/usr/bin/env python3
"""Runs every example of a markdown page through the engine and compares what it prints.

usage: checkLanguageExamples.py [--files DIR] [--as-written] [--deadline SECONDS] ZEMORA PAGE.md

An example is a ```cs block followed by the line "prints:" and a ```text block: the script runs
as the entry script of a game folder of its own and what it prints (after the engine's start-up
lines, which end with the chunk mappings) must equal the text, where "<game>" stands for the game
folder's full path and "<per-user folder>" for the folder saved files go to. A ```cs file=NAME
block is a file the next example finds in its folder. A ```cs block with neither fails the check,
so no example goes unchecked. Each failure prints "FAILED:".

With --as-written the page's examples are games that end themselves, and each runs exactly as it
stands: one that has not ended within the deadline (60 seconds unless given) fails. Without it an
example that never calls quit() gets a "quit();" after its last line, as a page of snippets needs.

Examples run without a display, so that none opens a window, except a ```cs window block: that
one keeps DISPLAY (the check then runs under a virtual display) and fails without one; the
display's own report (from "Video Init:" to "Max Texture Size reported as: N", and from "Shutting
down the OpenGL display device..." to the end) is left out of what it printed, as it names the
machine's driver. A window block with click=X,Y waits for a player: once its window shows, the
real pointer (xdotool) clicks it once at X,Y, counted in the window's own pixels, as soon as it is
viewable (the game may still be running its script), and the game must end. With --files, every
example's folder starts with a copy of DIR's files (pictures, sounds, archives that a page cannot
hold as text).
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from playedGame import clickAt  # noqa: E402
from waitUntil import waitUntil  # noqa: E402

FENCE = re.compile(r"^```(\S*)((?:[ \t]+\S+)*)[ \t]*$")
CLICK = re.compile(r"^click=(\d+),(\d+)$")
# The engine's start-up report ends with the chunk mappings; the example's own lines follow.
LAST_REPORT_HEADING = "Initializing chunk mappings..."
MAPPING_LINE = "   o '"


def readBlocks(lines):
    """Yields (kind, words, text, lineNumber, followedByPrints) for every fenced block, where words
    are the ones after the kind ("file=NAME", "window", "click=X,Y")."""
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


class Example:
    def __init__(self, script, line, files, window, click):
        self.script = script
        self.line = line
        self.files = files
        self.window = window
        self.click = click
        self.expected = None


def collectExamples(page):
    with open(page, encoding="utf-8") as f:
        lines = f.read().split("\n")
    examples = []
    files = {}
    pending = None
    for kind, words, text, line, followed in readBlocks(lines):
        if pending is not None:
            if kind != "text":
                raise SystemExit(f"FAILED: line {pending.line}: \"prints:\" is not followed by a text block")
            pending.expected = text
            examples.append(pending)
            pending = None
            continue
        if kind != "cs":
            continue
        fileName = next((w[len("file="):] for w in words if w.startswith("file=")), None)
        clicks = [CLICK.match(w) for w in words if CLICK.match(w)]
        unknown = [w for w in words if w != "window" and not w.startswith("file=") and not CLICK.match(w)]
        if unknown:
            raise SystemExit(f"FAILED: line {line}: unknown words after ```cs: {' '.join(unknown)}")
        if clicks and "window" not in words:
            raise SystemExit(f"FAILED: line {line}: click=X,Y without a window to click")
        if fileName:
            files[fileName] = text
        elif followed:
            click = (int(clicks[0].group(1)), int(clicks[0].group(2))) if clicks else None
            pending = Example(text, line, files, "window" in words, click)
            files = {}
        else:
            raise SystemExit(f"FAILED: line {line}: an example without \"prints:\" and its answer")
    if pending is not None:
        raise SystemExit(f"FAILED: line {pending.line}: \"prints:\" has no answer")
    return examples


def clickWindow(process, x, y, deadline):
    """Clicks the engine's window at x,y once it shows, as a player would; why it could not, or None
    (whether the click ended the game is the caller's wait)."""
    window = []

    def shown():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)],
                               capture_output=True, text=True)
        window[:] = [word for word in found.stdout.split() if word.isdigit()][:1]
        return bool(window) or process.poll() is not None
    if not waitUntil(shown, deadline) or not window:
        return "its window never showed to be clicked"
    if not clickAt(window[0], x, y):
        return "xdotool could not click its window"
    return None


def run(zemora, example, shared, root, asWritten, deadline):
    if example.window and not os.environ.get("DISPLAY"):
        return None, "a window example, but there is no display to open it on"
    folder = tempfile.mkdtemp(dir=root)
    game = os.path.join(folder, "game")
    userData = os.path.join(folder, "userdata")
    os.mkdir(game)
    if shared:
        shutil.copytree(shared, game, dirs_exist_ok=True)
    for name, text in example.files.items():
        with open(os.path.join(game, name), "w", encoding="utf-8") as f:
            f.write(text)
    script = example.script
    if not asWritten and "quit()" not in script:
        script += "quit();\n"
    with open(os.path.join(game, "main.cs"), "w", encoding="utf-8") as f:
        f.write(script)
    env = dict(os.environ, ZEMORA_AUTO_ANSWER="1", XDG_DATA_HOME=userData)
    if not example.window:
        env.pop("DISPLAY", None)
    # Into a file rather than a pipe: nothing has to read while the example waits for its click.
    with open(os.path.join(folder, "printed.txt"), "w+b") as printed:
        process = subprocess.Popen([zemora, "-project", game], env=env, stdin=subprocess.DEVNULL,
                                   stdout=printed, stderr=subprocess.DEVNULL)
        clickFailure = clickWindow(process, *example.click, deadline) if example.click else None
        try:
            # A click that could not be made has already waited out the deadline.
            process.wait(timeout=0 if clickFailure else deadline)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            if clickFailure or example.click:
                return None, clickFailure or f"did not end within {deadline:g} seconds of its one click"
            return None, f"did not end by itself within {deadline:g} seconds"
        printed.seek(0)
        out = exampleOutput(printed.read().decode("utf-8", "replace"))
    if out is None:
        return None, f"exit code {process.returncode}, never started the example"
    for path, name in ((userData, "<per-user folder>"), (game, "<game>")):
        out = out.replace(os.path.realpath(path), name).replace(path, name)
    if example.window:
        out = withoutDisplayReport(out)
    return out, f"exit code {process.returncode}"


def exampleOutput(out):
    """What the example printed: the lines after the engine's start-up report (None without one)."""
    lines = out.split("\n")
    if LAST_REPORT_HEADING not in lines:
        return None
    start = lines.index(LAST_REPORT_HEADING) + 1
    while start < len(lines) and lines[start].startswith(MAPPING_LINE):
        start += 1
    return "\n".join(lines[start:])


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
    parser.add_argument("--as-written", action="store_true")
    parser.add_argument("--deadline", type=float, default=60)
    parser.add_argument("zemora")
    parser.add_argument("page")
    args = parser.parse_args()
    examples = collectExamples(args.page)
    if not examples:
        print(f"FAILED: {args.page} holds no example")
        return 1
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            futures = [pool.submit(run, args.zemora, example, args.files, root, args.as_written, args.deadline)
                       for example in examples]
            for example, future in zip(examples, futures):
                got, how = future.result()
                if got != example.expected:
                    failures += 1
                    print(f"FAILED: the example at line {example.line} ({how}) printed:\n{got}--- instead of:\n"
                          f"{example.expected}---")
    print(f"{len(examples) - failures} of {len(examples)} examples print what the page says")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
