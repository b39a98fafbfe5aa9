"""A game run by the engine under the test's display and played with real key and mouse events (xdotool).

The engine's output is read as it comes, so a test waits for the line a step prints (waitUntil)
before it takes the next step. Keys go through the X server's test extension to the focused
window, as a keyboard's would, and clicks to the window under the pointer: the engine sees them
exactly as it sees a player's.
"""
import os
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from waitUntil import waitUntil  # noqa: E402

def clickAt(window, x, y):
    """Moves the real pointer to x,y of an X window and clicks the left button; whether it could."""
    return subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"],
                          capture_output=True).returncode == 0


class PlayedGame:
    def __init__(self, zemora, game, script, env):
        self._lines = []
        self._lock = threading.Lock()
        self.process = subprocess.Popen([zemora, "-project", game, script], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.window = None

    def _read(self):
        for raw in self.process.stdout:
            with self._lock:
                self._lines.append(raw.decode("utf-8", "replace").rstrip("\n"))

    def lines(self):
        with self._lock:
            return list(self._lines)

    def output(self):
        return "\n".join(self.lines())

    def waitForLine(self, text, times=1, deadline=60):
        """Whether lines holding text are printed (that many in all) within the deadline; false as
        soon as the engine has ended without them."""
        printed = lambda: self.count(text) >= times  # noqa: E731
        waitUntil(lambda: printed() or self._ended(), deadline)
        return printed()

    def _ended(self):
        return self.process.poll() is not None and not self._reader.is_alive()

    def count(self, text):
        return sum(text in line for line in self.lines())

    def focusWindow(self, title, deadline=60):
        """Finds the game's window by its title once it is viewable (focusing or clicking one that
        is not yet mapped is lost) and gives it the keyboard; false when there is none."""
        def found():
            done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"],
                                  capture_output=True, text=True)
            ids = [word for word in done.stdout.split() if word.isdigit()]
            if ids:
                self.window = ids[0]
            return bool(ids) or self._ended()
        if not waitUntil(found, deadline) or self.window is None:
            return False
        return subprocess.run(["xdotool", "windowfocus", "--sync", self.window], capture_output=True).returncode == 0

    def clickForLine(self, x, y, text, deadline=60):
        """Clicks x,y of the game's window (found by focusWindow) once, as a player does, even while
        the game is still busy with its first script; whether a line holding text is printed then."""
        return clickAt(self.window, x, y) and self.waitForLine(text, deadline=deadline)

    def key(self, *names):
        subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True)

    def keyDown(self, name):
        subprocess.run(["xdotool", "keydown", name], check=True)

    def keyUp(self, name):
        subprocess.run(["xdotool", "keyup", name], check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--clearmodifiers", "--delay", "20", text], check=True)

    def stop(self, deadline=60):
        """The engine's exit code once it has ended, or None when it had to be stopped."""
        if waitUntil(self._ended, deadline):
            return self.process.returncode
        self.process.kill()
        self.process.wait()
        self._reader.join(10)
        return None


def report(failures, passed):
    """Prints each failure as "FAILED: ..." (what ctest looks for), or the passed line; the exit code."""
    for failure in failures:
        print(f"FAILED: {failure}")
    if not failures:
        print(f"PASSED: {passed}")
    return 1 if failures else 0
