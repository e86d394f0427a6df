# shellcheck shell=bash
# Sourced by the end-to-end runs: a work folder, an Xvfb display of 1920 x 1080 for the program
# under test, a failure that keeps a picture of the screen, and a cleanup that ends the program, the
# display and the folder however the run ends.
# Set before sourcing: label (the run's name in its messages), grab (the grab tool) and shot (where
# the picture of a failure goes); a function beforeDisplayEnds, if defined, runs in the cleanup
# after the program is ended. Given after: work and DISPLAY; set programPid once the program runs.
work=$(mktemp -d)
xvfbPid=""
programPid=""
cleanup() {
  [ -n "$programPid" ] && kill "$programPid" 2>/dev/null || true
  if declare -F beforeDisplayEnds >/dev/null; then beforeDisplayEnds; fi
  [ -n "$xvfbPid" ] && kill "$xvfbPid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$label: $*" >&2
  [ -n "${DISPLAY:-}" ] && "$grab" 0 0 1920 1080 "$shot" 2>/dev/null || true
  exit 1
}

# Xvfb picks a free display number itself and writes it to the file.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfbPid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
