# waitUntil.sh: the shell form of waitUntil.h, for the tests' script-driven waits (POSIX sh, so
# that commands run through popen and system can use it). Source it:
#   . "$ZEMORA_TEST_SOURCE_DIR/support/waitUntil.sh"
#   waitUntil [SECONDS] COMMAND [ARGS...]
# runs COMMAND every 0.05 s until it succeeds (status 0, returned at once) or SECONDS (30 by
# default) have passed (status 1). A first argument that is a whole number is the deadline.
waitUntil() {
  waitUntilSeconds=30
  case "${1:-}" in
    '' | *[!0-9]*) ;;
    *) waitUntilSeconds=$1; shift ;;
  esac
  waitUntilEnd=$(($(date +%s) + waitUntilSeconds))
  while :; do
    "$@" && return 0
    [ "$(date +%s)" -lt "$waitUntilEnd" ] || return 1
    sleep 0.05
  done
}
