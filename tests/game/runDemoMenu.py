#!/usr/bin/env python3
"""Moves the focus through the demo's menu with the Tab key, and types into the demo's console.

usage: runDemoMenu.py ZEMORA DEMO_DIR   (with DISPLAY set: ctest runs it through withXvfb.sh)

The demo is copied to a folder of its own and started through a second entry script that runs
"main.cs" as it stands and, each time another menu button has the keyboard, draws a frame and
takes a screenshot. Through xdotool, as a player would: Tab gives the first button the focus, Tab
again the second, Shift+Tab the first again. In each screenshot the focused button, and only it,
is filled with the focus colour. Then the console key opens the console, and a line typed into it
runs on Return. Each failure prints "FAILED:".
"""
import os
import shutil
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "support"))
sys.path.insert(0, os.path.join(here, "..", "guide"))
from playedGame import PlayedGame, report  # noqa: E402
from runHello import readPng  # noqa: E402

CHECK_SCRIPT = r"""
exec("main.cs");
// Which menu button has the keyboard, once its mark is on; a screenshot at each change.
function checkFocus()
{
   %focus = "none";
   for (%i = 0; %i < getWordCount($Demo::menuButtons); %i++)
   {
      %button = getWord($Demo::menuButtons, %i);
      if (%button.isFirstResponder() && %button.focusMarked)
         %focus = %button;
   }
   if (%focus !$= $Check::focus)
   {
      $Check::focus = %focus;
      %shot = "focus" @ $Check::shots++ @ ".png";
      Canvas.repaint();
      screenShot(%shot, "PNG");
      echo("demo-check: focus " @ %focus @ " " @ %shot);
   }
   schedule(20, 0, checkFocus);
}
checkFocus();
"""

# The menu's buttons (demo/ui/titleScreen.gui): a point inside each, clear of the border and text.
BUTTONS = {"DemoPlayButton": (408, 66), "DemoOptionsButton": (408, 116), "DemoVideoButton": (408, 166),
           "DemoQuitButton": (526, 436)}
# demo/ui/profiles.cs: GuiButtonProfile's and GuiButtonFocusProfile's fill.
PLAIN_FILL = (205, 215, 230)
FOCUS_FILL = (170, 195, 235)


def shotFailures(path, focused):
    """Failures of a screenshot that should show the focus on one button."""
    width, height, channels, rows = readPng(path)
    failures = []
    for name, (x, y) in BUTTONS.items():
        pixel = tuple(rows[y][x * channels:x * channels + 3])
        wanted = FOCUS_FILL if name == focused else PLAIN_FILL
        if any(abs(a - b) > 3 for a, b in zip(pixel, wanted)):
            failures.append(f"with the focus on {focused}, {name} is drawn {pixel}, not {wanted}")
    return failures


def main():
    zemora, demo = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        game = os.path.join(folder, "demo")
        shutil.copytree(demo, game, ignore=shutil.ignore_patterns("*.dso", "console.log"))
        with open(os.path.join(game, "check.cs"), "w") as f:
            f.write(CHECK_SCRIPT)
        env = dict(os.environ, ZEMORA_AUTO_ANSWER="1", ALSOFT_DRIVERS="null",
                   XDG_DATA_HOME=os.path.join(folder, "userdata"))
        played = PlayedGame(zemora, game, "check.cs", env)
        try:
            if not played.waitForLine("demo-check: focus none"):
                failures.append("the demo did not start")
            elif not played.focusWindow("Zemora demo"):
                failures.append("the demo's window was not found")
            else:
                for keys, focused, times in (("Tab", "DemoPlayButton", 1), ("Tab", "DemoOptionsButton", 1),
                                             ("shift+Tab", "DemoPlayButton", 2)):
                    played.key(keys)
                    line = f"demo-check: focus {focused} "
                    if not played.waitForLine(line, times):
                        failures.append(f"{keys} did not move the focus to {focused}")
                        break
                    shot = [l for l in played.lines() if l.startswith(line)][times - 1].split()[-1]
                    path = next((os.path.join(root, shot) for root, _, files in os.walk(folder) if shot in files), None)
                    if path is None:
                        failures.append(f"the screenshot {shot} was not written")
                    else:
                        failures += shotFailures(path, focused)
                played.key("grave")
                played.type('echo("demo console: " @ 6 * 7);')
                played.key("Return")
                if not played.waitForLine("demo console: 42"):
                    failures.append("a line typed into the demo's console did not run")
        finally:
            played.stop(0)
            sys.stdout.write(played.output() + "\n")
    return report(failures, "the demo's menu shows the focus and its console takes typing")


if __name__ == "__main__":
    sys.exit(main())
