#!/usr/bin/env bash
# withXvfb.sh COMMAND [ARGS...]: runs COMMAND with DISPLAY set to a virtual X server of its own.
# The server picks a free display number itself (-displayfd), so any number of these can run at
# once. Without Xvfb the command is skipped with exit code 77 (ctest's SKIP_RETURN_CODE), unless
# CI=true or ZEMORA_REQUIRE_DISPLAY=1, where that is a failure.
set -u
skip() {
  echo "withXvfb: no display: $1" >&2
  if [[ "${CI:-}" == true || "${ZEMORA_REQUIRE_DISPLAY:-}" == 1 ]]; then exit 1; fi
  exit 77
}
command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed"

numberFile=$(mktemp "${TMPDIR:-/tmp}/withXvfb.XXXXXX") || skip "no temporary file"
server=
cleanup() {
  if [[ -n "$server" ]]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -f "$numberFile"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# ZEMORA_XVFB_SCREEN sets the screen (a benchmark's 1920 x 1080 window must fit inside it, or the
# server clips the part outside and the frame draws less).
screen=${ZEMORA_XVFB_SCREEN:-1280x1024x24}
[[ "$screen" =~ ^[0-9]+x[0-9]+x(16|24|32)$ ]] || skip "ZEMORA_XVFB_SCREEN is not WIDTHxHEIGHTxDEPTH: $screen"
# -noreset: the server would reset when its last client leaves and refuse connections meanwhile,
# which a command that connects, leaves and connects again (a helper, then the engine) would race.
Xvfb -displayfd 3 -screen 0 "$screen" -noreset -nolisten tcp 3>"$numberFile" </dev/null >/dev/null 2>&1 &
server=$!
# The number is written once the server accepts connections (waitUntil.sh: a generous limit).
. "$(dirname "$0")/waitUntil.sh"
started() { grep -q '^[0-9][0-9]*$' "$numberFile" 2>/dev/null || ! kill -0 "$server" 2>/dev/null; }
waitUntil 30 started
grep -q '^[0-9][0-9]*$' "$numberFile" 2>/dev/null || kill -0 "$server" 2>/dev/null || skip "Xvfb exited at start"
number=$(head -n 1 "$numberFile")
[[ "$number" =~ ^[0-9]+$ ]] || skip "Xvfb did not start in time"

export DISPLAY=":$number" SDL_VIDEODRIVER=x11
unset WAYLAND_DISPLAY
"$@"
