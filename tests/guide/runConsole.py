#!/usr/bin/env python3
"""Types into the readme's console in the hello game, with real key events.

usage: runConsole.py ZEMORA EXAMPLE_DIR README   (with DISPLAY set: ctest runs it through withXvfb.sh)

The example runs with the readme's console dialog and a key of the game's own (the space bar)
beside it. Through xdotool, as a player would: the console key opens the console; a line typed
(spaces, quotes and shifted characters in it) and entered runs, and the game's space bar hears
none of the typing; the console key closes the console, leaving nothing of itself on the command
line, and the space bar reaches the game again; Escape closes it too; a typed "quit();" ends the
game. The log's text colours must read well on the console's sheet; from the console's making on
nothing may print a warning or an error; and as it opens, its strip must be the only part of the
window it darkens. Each failure prints "FAILED:".
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from playedGame import PlayedGame, report  # noqa: E402
from runHello import readPng, readmeBlock  # noqa: E402

CHECK_SCRIPT = r"""
exec("main.cs");
// Every warning and error from here on (the console's making, opening and use) lands in this file.
new ConsoleLogger(ConsoleCheckLog, "console-check.log");
ConsoleCheckLog.level = "warning";
exec("console.cs");
// A key of the game's own: the console's typing must not reach it.
GlobalActionMap.bind(keyboard, "space", consoleCheckSpace);
function consoleCheckSpace(%down)
{
   echo("game: space " @ %down);
}
// Tells the test each time the console opens or closes, with what its command line holds.
function consoleCheckWatch()
{
   %open = ConsoleDlg.isAwake();
   if (%open !$= $ConsoleCheck::open)
   {
      $ConsoleCheck::open = %open;
      // The first time it opens: a picture of the console over the game, and where its strip ends.
      if (%open && !$ConsoleCheck::shot)
      {
         $ConsoleCheck::shot = true;
         Canvas.repaint();
         screenShot("console-open.png", "PNG");
         echo("console-check: strip ends at " @ getWord(ConsoleEntry.getGlobalPosition(), 1) +
            getWord(ConsoleEntry.getExtent(), 1) @ " of " @ Canvas.getExtent());
      }
      echo("console-check: open " @ %open @ " line [" @ ConsoleEntry.getValue() @ "]");
   }
   schedule(20, 0, consoleCheckWatch);
}
echo("console-check: colours " @ GuiDefaultProfile.fillColor @ "/" @ ConsoleScrollProfile.fillColor @ "/" @
   ConsoleProfile.fontColor @ "/" @ ConsoleProfile.fontColorHL @ "/" @ ConsoleProfile.fontColorNA);
consoleCheckWatch();
"""

TYPED_LINE = 'echo("typed " @ 6 * 7 @ "!");'


def luminance(rgb):
    """The relative luminance of an sRGB colour (0 black to 1 white)."""
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    lighter, darker = sorted((luminance(a), luminance(b)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def coloursOf(line):
    """The game's background, the console's sheet as seen over it, and the text colours."""
    words = [[float(w) for w in part.split()] for part in line.split(" ", 2)[2].split("/")]
    background, sheet = words[0], words[1]
    alpha = (sheet[3] if len(sheet) > 3 else 255) / 255
    return background[:3], [sheet[i] * alpha + background[i] * (1 - alpha) for i in range(3)], words[2:]


def colourCheck(line):
    """Failures of the console's text colours against its sheet laid over the game's background."""
    _, seen, texts = coloursOf(line)
    failures = []
    for name, colour in zip(("log lines", "warnings", "errors"), texts):
        ratio = contrast(colour[:3], seen)
        # The ratio the web's guidelines ask of ordinary text.
        if ratio < 4.5:
            failures.append(f"the console's {name} ({colour[:3]}) read poorly on its sheet ({seen}): contrast {ratio:.1f}")
    return failures


def share(rows, channels, top, bottom, colour):
    """The share of the pixels of rows top to bottom whose colour is within 3 of the given one."""
    near = total = 0
    for row in rows[top:bottom]:
        for x in range(0, len(row), channels):
            total += 1
            near += all(abs(row[x + i] - colour[i]) <= 3 for i in range(3))
    return near / total if total else 0


def pictureCheck(game, played):
    """Failures of the picture taken as the console opened: its strip dims the game, nothing else does."""
    shot = next((os.path.join(root, "console-open.png") for root, _, names in os.walk(game)
                 if "console-open.png" in names), None)
    strip = next((line.split() for line in played.lines() if line.startswith("console-check: strip ends at ")), None)
    if shot is None or strip is None:
        return ["no picture of the open console was taken"]
    colourLine = next(line for line in played.lines() if line.startswith("console-check: colours "))
    background, sheet, _ = coloursOf(colourLine)
    _, height, channels, rows = readPng(shot)
    bottom = int(strip[4])
    failures = []
    # Below the strip the game shows as it is (but for its ball); in it, mostly the bare sheet.
    if share(rows, channels, bottom + 1, height, background) < 0.9:
        failures.append(f"the game below the console's strip (from row {bottom}) is not shown as it is")
    if share(rows, channels, 0, bottom, sheet) < 0.5:
        failures.append(f"the console's strip (rows 0 to {bottom}) is not its sheet over the game")
    return failures


def logCheck(game):
    """Failures for each warning or error the console's making, opening and use printed."""
    log = next((os.path.join(root, "console-check.log") for root, _, names in os.walk(game)
                if "console-check.log" in names), None)
    if log is None:
        return ["the check's log of warnings was not written"]
    with open(log, encoding="utf-8", errors="replace") as f:
        return [f"the console printed a warning or an error: {line.strip()}" for line in f if line.strip()]


def play(game, zemora, env):
    """Plays the console through; the failures found."""
    played = PlayedGame(zemora, game, "check.cs", env)
    failures = []
    try:
        if not played.waitForLine("console-check: open 0"):
            return ["the game did not start"]
        if not played.focusWindow("Hello"):
            return ["the game's window was not found"]
        colours = next(line for line in played.lines() if line.startswith("console-check: colours "))
        failures += colourCheck(colours)

        steps = [
            ("the console key opens the console", lambda: played.key("grave"), "console-check: open 1 line []", 1),
            ("a typed line runs on Return", lambda: (played.type(TYPED_LINE), played.key("Return")), "typed 42!", 1),
            ("the console key closes the console and types nothing", lambda: played.key("grave"),
             "console-check: open 0 line []", 2),
            ("the space bar reaches the game with the console closed", lambda: played.key("space"), "game: space 1", 1),
            ("the console key opens the console again", lambda: played.key("grave"), "console-check: open 1 line []", 2),
            ("Escape closes the console", lambda: played.key("Escape"), "console-check: open 0 line []", 3),
            ("a typed quit() ends the game", lambda: (played.key("grave"), played.type("quit();"), played.key("Return")),
             "==>quit();", 1),
        ]
        for name, act, line, times in steps:
            spacesBefore = played.count("game: space")
            act()
            if not played.waitForLine(line, times):
                failures.append(f"{name}: no line \"{line}\" (number {times})")
                break
            if name.startswith("a typed") and played.count("game: space") != spacesBefore:
                failures.append(f"{name}: the typed spaces reached the game's space bar")
        if f"==>{TYPED_LINE}" not in played.lines():
            failures.append(f"the command line did not hold the typed text {TYPED_LINE!r}")
        code = played.stop()
        if code != 0:
            failures.append(f"the game did not end by itself with code 0 (code {code})")
        failures += pictureCheck(game, played) + logCheck(game)
    finally:
        if played.process.poll() is None:
            played.stop(0)
        sys.stdout.write(played.output() + "\n")
    return failures


def main():
    zemora, example, readme = sys.argv[1], sys.argv[2], sys.argv[3]
    with tempfile.TemporaryDirectory() as folder:
        game = os.path.join(folder, "hello")
        shutil.copytree(example, game)
        with open(os.path.join(game, "check.cs"), "w") as f:
            f.write(CHECK_SCRIPT)
        with open(os.path.join(game, "console.cs"), "w") as f:
            f.write(readmeBlock(readme, "### The console key"))
        env = dict(os.environ, ZEMORA_AUTO_ANSWER="1", ALSOFT_DRIVERS="null",
                   XDG_DATA_HOME=os.path.join(folder, "userdata"))
        failures = play(game, zemora, env)
    return report(failures, "the readme's console takes typed keys")


if __name__ == "__main__":
    sys.exit(main())
