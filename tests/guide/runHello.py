#!/usr/bin/env python3
"""Plays examples/hello and checks that its window shows the ball, moving.

usage: runHello.py ZEMORA EXAMPLE_DIR README   (with DISPLAY set: ctest runs it through withXvfb.sh)

The example is copied to a folder of its own and started through a second entry script that runs
"main.cs" as it stands, then takes two screenshots once the ball has travelled, with the ball's
position at each. The pictures must show the ball (its yellow) where its position maps to on the
window, so the ball is both drawn and moving. The example must print no script error. The readme
shows the example's "main.cs" as it is, and its console dialog, run beside the example, opens on
the key it binds and runs a typed line. Each failure prints "FAILED:".
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

# Runs the example, then waits (polling, with a generous deadline) for the ball to travel before
# each screenshot: the first after a few units, the second well past the first.
CHECK_SCRIPT = r"""
exec("main.cs");
$Hello::deadline = getRealTime() + 60000;
// Whatever stops the checks below (a script error), the run ends.
schedule(90000, 0, "helloStopped");

function helloStopped()
{
   echo("FAILED: the checks stopped before the second screenshot");
   quit();
}

function Hello::distance(%a, %b)
{
   return VectorLen(VectorSub(%a, %b));
}

function Hello::waitToTravel(%units, %file, %next)
{
   if (Hello::distance(Ball.getPosition(), $Hello::from) >= %units)
   {
      // The frame drawn last shows the ball where the tick left it.
      Canvas.repaint();
      echo("hello: " @ %file SPC Ball.getPosition() SPC Canvas.getExtent() SPC HelloView.getCurrentCameraArea());
      screenShot(%file, "PNG");
      call(%next);
      return;
   }
   if (getRealTime() > $Hello::deadline)
   {
      echo("FAILED: the ball did not move " @ %units @ " units within a minute");
      quit();
      return;
   }
   schedule(20, 0, "Hello::waitToTravel", %units, %file, %next);
}

function helloSecond()
{
   $Hello::from = Ball.getPosition();
   Hello::waitToTravel(12, "second.png", "helloConsole");
}

// The readme's console: its key's command opens the dialog, a line entered runs, the key closes it.
function helloConsole()
{
   exec("console.cs");
   %command = GlobalActionMap.getCommand(keyboard, "tilde");
   call(%command, 1);
   echo("hello: console open " @ ConsoleDlg.isAwake());
   ConsoleEntry.setValue("echo(\"hello: typed \" @ 6 * 7);");
   ConsoleEntry::eval();
   call(%command, 1);
   echo("hello: console open " @ ConsoleDlg.isAwake());
   quit();
}

$Hello::from = Ball.getPosition();
Hello::waitToTravel(4, "first.png", "helloSecond");
"""


def addBytes(a, b, masks):
    """a + b byte by byte (mod 256), whole rows at once on big integers: no carry crosses a byte."""
    low, high = masks
    x, y = int.from_bytes(a, "little"), int.from_bytes(b, "little")
    return bytearray((((x & low) + (y & low)) ^ ((x ^ y) & high)).to_bytes(len(a), "little"))


def readPng(path):
    """The pixels of an 8-bit, non-interlaced RGB or RGBA PNG as (width, height, channels, rows)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"unexpected PNG kind (depth {depth}, colour {colour}, interlace {interlace})")
    raw = zlib.decompress(idat)
    stride = width * channels
    masks = (int.from_bytes(b"\x7f" * stride, "little"), int.from_bytes(b"\x80" * stride, "little"))
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 2:
            line = addBytes(line, previous, masks)
        elif kind in (1, 3, 4):
            for x in range(stride):
                left = line[x - channels] if x >= channels else 0
                up = previous[x]
                if kind == 1:
                    line[x] = (line[x] + left) & 255
                elif kind == 3:
                    line[x] = (line[x] + (left + up) // 2) & 255
                else:
                    upLeft = previous[x - channels] if x >= channels else 0
                    p = left + up - upLeft
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - upLeft)
                    line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else upLeft)) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def ballCentre(path, around, reach=80):
    """The centre of the ball's yellow pixels within reach of a point, or None when none are."""
    width, height, channels, rows = readPng(path)
    xs = ys = count = 0
    for y in range(max(0, int(around[1]) - reach), min(height, int(around[1]) + reach)):
        row = rows[y]
        for x in range(max(0, int(around[0]) - reach), min(width, int(around[0]) + reach)):
            r, g, b = row[x * channels:x * channels + 3]
            if r > 200 and 150 < g < 230 and b < 100:
                xs += x
                ys += y
                count += 1
    return (xs / count, ys / count) if count > 50 else None


def readmeBlock(readme, heading):
    """The first ```cs block after a heading of the readme."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    after = text.split(heading + "\n", 1)[1]
    return after.split("```cs\n", 1)[1].split("```", 1)[0]


def main():
    zemora, example, readme = sys.argv[1], sys.argv[2], sys.argv[3]
    failures = []
    with open(os.path.join(example, "main.cs"), encoding="utf-8") as f:
        if readmeBlock(readme, "## Making a game") != f.read():
            failures.append("the readme's listing is not examples/hello/main.cs")
    with tempfile.TemporaryDirectory() as folder:
        game = os.path.join(folder, "hello")
        shutil.copytree(example, game)
        with open(os.path.join(game, "check.cs"), "w") as f:
            f.write(CHECK_SCRIPT)
        with open(os.path.join(game, "console.cs"), "w") as f:
            f.write(readmeBlock(readme, "### The console key"))
        env = dict(os.environ, ZEMORA_AUTO_ANSWER="1", XDG_DATA_HOME=os.path.join(folder, "userdata"))
        try:
            done = subprocess.run([zemora, "-project", game, "check.cs"], env=env, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=120)
        except subprocess.TimeoutExpired as timedOut:
            sys.stdout.write((timedOut.stdout or b"").decode("utf-8", "replace"))
            print("FAILED: the example did not end within two minutes")
            return 1
        out = done.stdout.decode("utf-8", "replace")
        sys.stdout.write(out)
        if done.returncode != 0:
            failures.append(f"the engine exited with code {done.returncode}")
        # A script error names the file and the line it happened at.
        for line in out.splitlines():
            if re.match(r"^(main|check|console)\.cs \(\d+\)|^\S*\.cs Line: ", line) or "Unable to find" in line:
                failures.append(f"a script error: {line}")
        shots = {}
        for line in out.splitlines():
            # "hello: first.png X Y WIDTH HEIGHT LEFT TOP RIGHT BOTTOM"
            words = line.split()
            if line.startswith("hello: ") and len(words) == 10:
                shots[words[1]] = [float(w) for w in words[2:]]
        for name in ("first.png", "second.png"):
            if name not in shots:
                failures.append(f"no screenshot {name} was taken")
                continue
            path = next((os.path.join(root, name) for root, _, files in os.walk(folder) if name in files), None)
            if path is None:
                failures.append(f"the screenshot {name} was not written")
                continue
            x, y, width, height, left, top, right, bottom = shots[name]
            expected = ((x - left) / (right - left) * width, (y - top) / (bottom - top) * height)
            found = ballCentre(path, expected)
            if found is None:
                failures.append(f"{name} shows no ball near {expected[0]:.0f},{expected[1]:.0f}, where it is")
            elif abs(found[0] - expected[0]) > 24 or abs(found[1] - expected[1]) > 24:
                failures.append(f"{name} shows the ball at {found[0]:.0f},{found[1]:.0f}, "
                                f"not at {expected[0]:.0f},{expected[1]:.0f} where it is")
            shots[name].append(found)
        if not failures and shots["first.png"][-1][:2] == shots["second.png"][-1][:2]:
            failures.append("the ball stands still between the screenshots")
        console = [line for line in out.splitlines() if line.startswith("hello: console") or line.startswith("hello: typed")]
        if console != ["hello: console open 1", "hello: typed 42", "hello: console open 0"]:
            failures.append(f"the readme's console did not open, run a line and close: {console}")
    for failure in failures:
        print(f"FAILED: {failure}")
    if not failures:
        print("PASSED: the example's ball is drawn and moves")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
