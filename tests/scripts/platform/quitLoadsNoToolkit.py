#!/usr/bin/env python3
"""Runs a game whose whole entry script is `quit();` without a display and reads the dynamic
loader's own account of the libraries it loaded (LD_DEBUG=files): the menus' toolkit (GTK, with
its sixty-odd libraries) is loaded when a menu is first shown, and the window system's library
(SDL, with its fifty) when a window, an event or a joystick first needs it, and the video decoder
(libtheora, which brings cairo, pixman and X with it) when a video first opens, so this game must
load none of them, and it must still exit cleanly.

Usage: quitLoadsNoToolkit.py ZEMORA
"""
import os
import re
import subprocess
import sys
import tempfile


def main() -> int:
    zemora = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as game:
        with open(os.path.join(game, "main.cs"), "w") as script:
            script.write("quit();\n")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(LD_DEBUG="files", XDG_DATA_HOME=os.path.join(game, "userdata"))
        run = subprocess.run([zemora], cwd=game, env=env, capture_output=True, text=True, timeout=60)
    loaded = re.findall(r"file=(\S+)\s+\[\d+\];\s+needed by", run.stderr)
    loaded += re.findall(r"file=(\S+)\s+\[\d+\];\s+dynamically loaded by", run.stderr)
    failures = []
    if run.returncode != 0:
        failures.append("the game exited with %d" % run.returncode)
    if not any("libc.so" in name for name in loaded):
        failures.append("the loader's account names no libc: LD_DEBUG gave nothing to check")
    for library in ("libgtk-3", "libgdk-3", "libpango-1.0"):
        if any(library in name for name in loaded):
            failures.append("%s was loaded by a game that never showed a menu" % library)
    if any("libSDL2" in name for name in loaded):
        failures.append("libSDL2 was loaded by a game that never made a window")
    for library in ("libtheora", "libcairo", "libpixman"):
        if any(library in name for name in loaded):
            failures.append("%s was loaded by a game that never played a video" % library)
    for failure in failures:
        print("FAILED: " + failure)
    if failures:
        print("\n".join(sorted(set(loaded))))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
