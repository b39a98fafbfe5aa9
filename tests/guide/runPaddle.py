#!/usr/bin/env python3
"""Plays examples/paddle with real key events and checks that it is a game.

usage: runPaddle.py ZEMORA EXAMPLE_DIR   (with DISPLAY set: ctest runs it through withXvfb.sh)

The example is copied to a folder of its own and started through a second entry script that runs
"main.cs" as it stands, parks the ball out of play, reports the paddle's place and the score text
as they change, and binds two keys that serve the ball: onto the paddle, or beside it. Through
xdotool, as a player would: the right arrow held moves the paddle right, the left arrow left; a
ball served onto the paddle bounces back up, its collision callback scores a point (the score text
shows it) and plays the sound; a ball served beside the paddle reaches the bottom edge, whose
callback starts the score again; Escape ends the game. The game must print no script error and
stay under 150 lines of script. Each failure prints "FAILED:".
"""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from playedGame import PlayedGame, report  # noqa: E402
from waitUntil import waitUntil  # noqa: E402

CHECK_SCRIPT = r"""
exec("main.cs");
// Out of play until a key of the test serves it.
Ball.setLinearVelocity(0, 0);
Ball.setPosition(-45, -34);

// "s" serves the ball onto the paddle's middle, "m" far beside it.
new ActionMap(CheckKeys);
CheckKeys.bind(keyboard, "s", checkServeOnto);
CheckKeys.bind(keyboard, "m", checkServeBeside);
CheckKeys.push();
function checkServe(%x)
{
   Ball.setPosition(%x, 20);
   Ball.setLinearVelocity(0, 30);
}
function checkServeOnto(%down) { if (%down) checkServe(getWord(PlayerPaddle.getPosition(), 0)); }
function checkServeBeside(%down)
{
   %x = getWord(PlayerPaddle.getPosition(), 0);
   if (%down)
      checkServe(%x > 0 ? %x - 30 : %x + 30);
}

// Reports the paddle's place (whole units) and the score as they change.
function checkWatch()
{
   %x = mFloor(getWord(PlayerPaddle.getPosition(), 0));
   if (%x !$= $Check::x)
      echo("paddle-check: paddle " @ ($Check::x = %x));
   %score = ScoreText.getValue();
   if (%score !$= $Check::score)
      echo("paddle-check: score [" @ ($Check::score = %score) @ "] sound " @ ($Paddle::lastSound ? "played" : "none"));
   schedule(20, 0, checkWatch);
}
checkWatch();
echo("paddle-check: ready");
"""


def scriptLines(example):
    count = 0
    for root, _, files in os.walk(example):
        for name in files:
            if name.endswith((".cs", ".gui")):
                with open(os.path.join(root, name), encoding="utf-8") as f:
                    count += len(f.read().splitlines())
    return count


def paddleAt(played):
    """The paddle's last reported place, or None before the first report."""
    places = [int(line.split()[2]) for line in played.lines() if line.startswith("paddle-check: paddle ")]
    return places[-1] if places else None


def play(game, zemora, env):
    """Plays the game through; the failures found."""
    played = PlayedGame(zemora, game, "check.cs", env)
    failures = []
    try:
        if not played.waitForLine("paddle-check: ready"):
            return ["the game did not start"]
        if not played.focusWindow("Paddle"):
            return ["the game's window was not found"]
        if not played.waitForLine("paddle-check: score [Score: 0]"):
            failures.append("the score text does not start at \"Score: 0\"")

        for key, wanted, moved in (("Right", 15, lambda x: x >= 15), ("Left", -15, lambda x: x <= -15)):
            played.keyDown(key)
            if not waitUntil(lambda: paddleAt(played) is not None and moved(paddleAt(played))):
                failures.append(f"holding {key} did not move the paddle to {wanted} (it is at {paddleAt(played)})")
            played.keyUp(key)

        played.key("s")
        if not played.waitForLine("paddle-check: score [Score: 1] sound played"):
            failures.append("a ball onto the paddle neither scored a point in the score text nor played the sound")
        played.key("m")
        if not played.waitForLine("paddle-check: score [Score: 0]", 2):
            failures.append("a ball past the paddle did not start the score again")
        played.key("Escape")
        code = played.stop()
        if code != 0:
            failures.append(f"Escape did not end the game with code 0 (code {code})")
    finally:
        if played.process.poll() is None:
            played.stop(0)
        sys.stdout.write(played.output() + "\n")
    for line in played.lines():
        if re.match(r"^\S*\.cs \(\d+\)|^\S*\.cs Line: ", line) or "Unable to find" in line:
            failures.append(f"a script error: {line}")
    return failures


def main():
    zemora, example = sys.argv[1], sys.argv[2]
    failures = []
    lines = scriptLines(example)
    if lines >= 150:
        failures.append(f"the example has {lines} lines of script, not under 150")
    with tempfile.TemporaryDirectory() as folder:
        game = os.path.join(folder, "paddle")
        shutil.copytree(example, game)
        with open(os.path.join(game, "check.cs"), "w") as f:
            f.write(CHECK_SCRIPT)
        env = dict(os.environ, ZEMORA_AUTO_ANSWER="1", ALSOFT_DRIVERS="null",
                   XDG_DATA_HOME=os.path.join(folder, "userdata"))
        failures += play(game, zemora, env)
    return report(failures, "the paddle game plays")


if __name__ == "__main__":
    sys.exit(main())
