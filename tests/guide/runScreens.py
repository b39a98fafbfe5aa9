#!/usr/bin/env python3
"""Plays the guide's screens example with the real pointer and checks where its level ends up.

usage: runScreens.py ZEMORA GUIDE.md FILES_DIR   (with DISPLAY set: ctest runs it through withXvfb.sh)

The guide's window example runs as it stands (its "main.cs", beside the guide's files), through a
second entry script that only wraps quit(): when the example quits, the level is drawn once more
and a screenshot taken, with the places of the scene window and the score text. The title screen's
button is clicked where the page says (click=X,Y), through xdotool as a player's mouse would, so
the profile must let the button catch the mouse. Then the scene window must cover the window
exactly, the ball must be drawn at the middle of the window at the size the camera gives it, and
the score must be readable where its text control is. Each failure prints "FAILED:".
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from playedGame import PlayedGame, report  # noqa: E402
from checkLanguageExamples import collectExamples  # noqa: E402
from runHello import readPng  # noqa: E402

CHECK_SCRIPT = r"""
// The example quits from inside its scene's drawing: the screenshot waits for the frame after.
package ScreensCheck
{
   function quit()
   {
      if ($ScreensCheck::quitting)
      {
         Parent::quit();
         return;
      }
      $ScreensCheck::quitting = true;
      schedule(50, 0, screensCheckShot);
   }
};
activatePackage(ScreensCheck);

function screensCheckShot()
{
   Canvas.repaint();
   screenShot("level.png", "PNG");
   echo("screens-check: " @ Canvas.getExtent() SPC LevelView.getGlobalPosition() SPC LevelView.getExtent() SPC
      ScoreText.getGlobalPosition() SPC ScoreText.getExtent() SPC LevelView.getCurrentCameraArea());
   quit();
}

exec("main.cs");
"""


def isBall(r, g, b):
    return r > 200 and 150 < g < 230 and b < 100


def boxOf(rows, channels, area, test):
    """The bounding box (left, top, right, bottom) of the pixels in area that pass test, and their count."""
    left, top, right, bottom = area
    found = [(x, y) for y in range(max(0, top), min(len(rows), bottom))
             for x in range(max(0, left), min(len(rows[y]) // channels, right))
             if test(*rows[y][x * channels:x * channels + 3])]
    if not found:
        return None, 0
    xs, ys = [p[0] for p in found], [p[1] for p in found]
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1), len(found)


def yellowShare(picture):
    """How much of the ball picture's width and height its yellow takes (its rim is darker)."""
    width, height, channels, rows = readPng(picture)
    box, _ = boxOf(rows, channels, (0, 0, width, height), isBall)
    return (box[2] - box[0]) / width, (box[3] - box[1]) / height


def checkPicture(path, place, share):
    """Failures of the screenshot against where the level's controls and its ball are."""
    width, height = int(place[0]), int(place[1])
    view, score, camera = place[2:6], [int(v) for v in place[6:10]], place[10:14]
    failures = []
    if view != [0, 0, width, height]:
        failures.append(f"the scene window lies at {view[:2]} and is {view[2]} x {view[3]}, not the whole "
                        f"{width} x {height} window")
    _, shotHeight, channels, rows = readPng(path)
    if shotHeight != height:
        return failures + [f"the screenshot is {shotHeight} pixels high, not the window's {height}"]
    # The ball (10 units across, at the origin) through the camera onto the scene window.
    left, top, right, bottom = camera
    scale = (view[2] / (right - left), view[3] / (bottom - top))
    centre = (view[0] + (0 - left) * scale[0], view[1] + (0 - top) * scale[1])
    box, _ = boxOf(rows, channels, (0, 0, width, height), isBall)
    if box is None:
        failures.append("the picture shows no ball")
    else:
        found = ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2)
        if abs(found[0] - centre[0]) > 4 or abs(found[1] - centre[1]) > 4:
            failures.append(f"the ball is drawn round {found}, not round {centre} where the camera puts it")
        for axis, size in enumerate((box[2] - box[0], box[3] - box[1])):
            expected = 10 * scale[axis] * share[axis]
            if abs(size - expected) > 0.15 * expected:
                failures.append(f"the ball is drawn {size} pixels across, not about {expected:.0f}")
    # The score: light text inside its control, over the dark level.
    x, y, w, h = score
    if x < 0 or y < 0 or x + w > width or y + h > height:
        failures.append(f"the score text ({score}) lies outside the window")
    else:
        _, lit = boxOf(rows, channels, (x, y, x + w, y + h), lambda r, g, b: min(r, g, b) > 150)
        if lit < 20:
            failures.append(f"the score's text cannot be seen in its control at {score} ({lit} light pixels)")
    return failures


def main():
    zemora, guide, files = sys.argv[1], sys.argv[2], sys.argv[3]
    windows = [example for example in collectExamples(guide) if example.window]
    if len(windows) != 1 or windows[0].click is None:
        return report(["the guide should hold one window example, with the point its player clicks"], "")
    example = windows[0]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        game = os.path.join(folder, "screens")
        shutil.copytree(files, game)
        with open(os.path.join(game, "main.cs"), "w", encoding="utf-8") as f:
            f.write(example.script)
        with open(os.path.join(game, "check.cs"), "w", encoding="utf-8") as f:
            f.write(CHECK_SCRIPT)
        env = dict(os.environ, ZEMORA_AUTO_ANSWER="1", ALSOFT_DRIVERS="null",
                   XDG_DATA_HOME=os.path.join(folder, "userdata"))
        played = PlayedGame(zemora, game, "check.cs", env)
        try:
            if not played.waitForLine("the screen: TitleScreen"):
                return report(["the title screen was not shown"], "")
            if not played.focusWindow("Screens"):
                return report(["the example's window was not found"], "")
            if not played.clickForLine(*example.click, "the screen: LevelScreen"):
                failures.append(f"a click at {example.click} did not press the Play button")
            elif not played.waitForLine("screens-check: "):
                failures.append("the example did not quit from its level")
            code = played.stop()
            if code != 0:
                failures.append(f"the game did not end by itself with code 0 (code {code})")
        finally:
            if played.process.poll() is None:
                played.stop(0)
            sys.stdout.write(played.output() + "\n")
        place = next((line.split()[1:] for line in played.lines() if line.startswith("screens-check: ")), None)
        shot = next((os.path.join(root, "level.png") for root, _, names in os.walk(folder) if "level.png" in names),
                    None)
        if place is not None and shot is None:
            failures.append("the screenshot was not written")
        elif place is not None:
            failures += checkPicture(shot, [float(word) for word in place],
                                     yellowShare(os.path.join(files, "ball.png")))
    return report(failures, "the screens example is clicked and its level fills the window")


if __name__ == "__main__":
    sys.exit(main())
