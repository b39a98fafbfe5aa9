#!/usr/bin/env python3
"""The example checker's own cases: small pages it must pass or fail, so that a page whose
examples went unchecked (or were checked against nothing) cannot pass.

usage: checkLanguageExamplesCases.py ZEMORA
"""
import concurrent.futures
import os
import subprocess
import sys
import tempfile

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "checkLanguageExamples.py")
FENCE = "```"

# (what, page, passes[, the checker's options]); "FILES" stands for a folder holding "note.txt".
CASES = [
    ("a right answer passes",
     f"{FENCE}cs\necho(1 + 2);\n{FENCE}\nprints:\n{FENCE}text\n3\n{FENCE}\n", True),
    ("a wrong answer fails",
     f"{FENCE}cs\necho(1 + 2);\n{FENCE}\nprints:\n{FENCE}text\n4\n{FENCE}\n", False),
    ("a missing line of the answer fails",
     f"{FENCE}cs\necho(1);\necho(2);\n{FENCE}\nprints:\n{FENCE}text\n1\n{FENCE}\n", False),
    ("an example without its answer fails",
     f"{FENCE}cs\necho(1);\n{FENCE}\n", False),
    ("a page without examples fails",
     "Only words.\n", False),
    ("a block that never closes fails",
     f"{FENCE}cs\necho(1);\n", False),
    ("a file block is there for the next example, in its folder",
     f"{FENCE}cs file=part.cs\n$Part::x = 7;\n{FENCE}\n\n{FENCE}cs\n$Scripts::ignoreDSOs = true;\nexec(\"part.cs\");\n"
     f"echo($Part::x);\n{FENCE}\nprints:\n{FENCE}text\nExecuting <game>/part.cs.\n7\n{FENCE}\n", True),
    ("a file block serves only the next example",
     f"{FENCE}cs file=part.cs\n$Part::x = 7;\n{FENCE}\n\n{FENCE}cs\necho(1);\n{FENCE}\nprints:\n{FENCE}text\n1\n{FENCE}\n"
     f"{FENCE}cs\necho(isFile(\"part.cs\"));\n{FENCE}\nprints:\n{FENCE}text\n0\n{FENCE}\n", True),
    ("an example that schedules its own end runs to it",
     f"{FENCE}cs\nfunction done() {{ echo(\"later\"); quit(); }}\nschedule(20, 0, done);\necho(\"now\");\n{FENCE}\n"
     f"prints:\n{FENCE}text\nnow\nlater\n{FENCE}\n", True),
    ("a window example fails where there is no display",
     f"{FENCE}cs window\necho(1);\n{FENCE}\nprints:\n{FENCE}text\n1\n{FENCE}\n", False),
    ("an unknown word after the fence fails",
     f"{FENCE}cs windows\necho(1);\n{FENCE}\nprints:\n{FENCE}text\n1\n{FENCE}\n", False),
    ("the shared files lie beside every example",
     f"{FENCE}cs\necho(isFile(\"note.txt\"));\n{FENCE}\nprints:\n{FENCE}text\n1\n{FENCE}\n"
     f"{FENCE}cs\necho(isFile(\"note.txt\"));\n{FENCE}\nprints:\n{FENCE}text\n1\n{FENCE}\n", True, ["--files", "FILES"]),
    ("without the shared files there are none",
     f"{FENCE}cs\necho(isFile(\"note.txt\"));\n{FENCE}\nprints:\n{FENCE}text\n0\n{FENCE}\n", True),
    ("an example run as written that ends itself passes",
     f"{FENCE}cs\necho(1);\nquit();\n{FENCE}\nprints:\n{FENCE}text\n1\n{FENCE}\n", True, ["--as-written"]),
    # Nothing ends it for it: the deadline passes and it fails (a short one, as it can only fail).
    ("an example run as written that never quits fails",
     f"{FENCE}cs\necho(1);\n{FENCE}\nprints:\n{FENCE}text\n1\n{FENCE}\n", False,
     ["--as-written", "--deadline", "5"]),
    ("what a game saves is shown in the per-user folder",
     f"{FENCE}cs\n$Case::x = 1;\nexport(\"$Case::*\", \"case.cs\");\nexec(\"case.cs\");\n{FENCE}\nprints:\n"
     f"{FENCE}text\nExecuting <per-user folder>/Hollowmill/Zemorakit/case.cs.\n{FENCE}\n", True),
    ("a click without a window fails",
     f"{FENCE}cs click=10,10\necho(1);\n{FENCE}\nprints:\n{FENCE}text\n1\n{FENCE}\n", False),
]


# What a game printed, and the example's part of it: the lines after the start-up report.
START_CASES = [
    ("Processor Init:\n   MMX detected\n \nInitializing chunk mappings...\n   o 'TEXT' maps to TextChunk\n"
     "   o 'SCHK' maps to SimChunk\nfirst\n   o 'not a mapping'\n", "first\n   o 'not a mapping'\n"),
    ("Initializing chunk mappings...\n", ""),
    ("a crash before the script\n", None),
]

# What a window example printed, and what is compared: the display's report goes, the game's own
# lines around it stay.
REPORT_CASES = [
    ("before\nVideo Init:\n   Voodoo 2 display device not detected.\nMax Texture Size reported as: 16384\nafter\n"
     "Shutting down the OpenGL display device...\nReleasing the device context...\n", "before\nafter\n"),
    ("no window opened\n", "no window opened\n"),
    ("Video Init:\nnever ends\n", ""),
]


def run(zemora, folder, i, page, options):
    path = os.path.join(folder, f"page{i}.md")
    with open(path, "w", encoding="utf-8") as f:
        f.write(page)
    files = os.path.join(folder, "files")
    options = [files if option == "FILES" else option for option in options]
    # Without a display, whatever the environment holds: window examples must then fail.
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    done = subprocess.run([sys.executable, CHECKER, *options, zemora, path], env=env, capture_output=True,
                          timeout=120)
    out = done.stdout.decode("utf-8", "replace")
    return done.returncode == 0 and "FAILED" not in out, out


def main():
    zemora = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        os.mkdir(os.path.join(folder, "files"))
        with open(os.path.join(folder, "files", "note.txt"), "w", encoding="utf-8") as f:
            f.write("a file every example finds\n")
        with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
            results = [pool.submit(run, zemora, folder, i, case[1], case[3] if len(case) > 3 else [])
                       for i, case in enumerate(CASES)]
            for (what, _, passes, *_), result in zip(CASES, results):
                passed, out = result.result()
                if passed != passes:
                    failures += 1
                    # Reported without the word the checker fails with, so ctest's match stays ours.
                    print(f"FAILED: {what}: the checker {'passed' if passed else 'failed'} it:\n"
                          + out.replace("FAILED", "failed"))
    sys.path.insert(0, os.path.dirname(CHECKER))
    from checkLanguageExamples import exampleOutput, withoutDisplayReport
    for printed, example in START_CASES:
        if exampleOutput(printed) != example:
            failures += 1
            print(f"FAILED: the example's part of {printed!r} is {exampleOutput(printed)!r}, not {example!r}")
    for printed, compared in REPORT_CASES:
        if withoutDisplayReport(printed) != compared:
            failures += 1
            print(f"FAILED: the display's report taken out of {printed!r} leaves "
                  f"{withoutDisplayReport(printed)!r}, not {compared!r}")
    count = len(CASES) + len(START_CASES) + len(REPORT_CASES)
    print(f"{count - failures} of {count} checker cases hold")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
