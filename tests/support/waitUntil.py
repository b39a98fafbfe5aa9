"""The Python form of waitUntil.h, for the tests written in Python.

waitUntil(condition) calls condition every 0.05 s until it answers true (returned at once) or the
deadline has passed (false). The deadline is generous, so a verdict never depends on how busy the
machine is; the condition is checked once more after it, so a last pause that overran still sees
a condition that came true meanwhile. A test never sleeps a fixed time and then checks.
"""
import time

DEADLINE_SECONDS = 60
STEP_SECONDS = 0.05


def waitUntil(condition, deadline=DEADLINE_SECONDS, step=STEP_SECONDS):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(step)
    return bool(condition())
