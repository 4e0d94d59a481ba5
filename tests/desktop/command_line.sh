#!/bin/sh
# command_line.sh STICKPOSE VERSION: --help, --version and a wrong argument answer without a
# display, on the right stream and with the right status; no display is one line and status 1;
# a Qt option still starts the window, and so does a file that cannot be read (the window says
# why).
set -u
exe=$1 version=$2
out=$(mktemp) err=$(mktemp) state=$(mktemp -d)
trap 'rm -f "$out" "$err"; rm -rf "$state"' EXIT
# A state folder of its own, so that no recovery copy of another run is offered here.
export XDG_STATE_HOME="$state"
fail=0
# expect WHAT STATUS FIRST_LINE ERR_LINES ARGS...: runs the program with no display at all and
# checks its status, the first line on stdout (a pattern; empty: nothing on stdout) and the
# number of lines on stderr.
expect() {
  what=$1 status=$2 pattern=$3 errlines=$4
  shift 4
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" "$@" >"$out" 2>"$err"
  got=$? ok=1
  [ "$got" -eq "$status" ] || { echo "FAIL $what: status $got, wanted $status"; ok=0; }
  if [ -z "$pattern" ]; then
    [ ! -s "$out" ] || { echo "FAIL $what: output on stdout"; ok=0; }
  else
    head -n 1 "$out" | grep -Eq -- "$pattern" || { echo "FAIL $what: stdout is not /$pattern/"; ok=0; }
  fi
  [ "$(wc -l <"$err")" -eq "$errlines" ] ||
    { echo "FAIL $what: $(wc -l <"$err") lines on stderr, wanted $errlines"; ok=0; }
  if [ $ok -eq 0 ]; then
    fail=1
    sed "s/^/  stdout: /" "$out"
    sed "s/^/  stderr: /" "$err"
  fi
}
expect help 0 '^Usage: stickpose ' 0 --help
expect h 0 '^Usage: stickpose ' 0 -h
expect version 0 "^stickpose $version\$" 0 --version
expect v 0 "^stickpose $version\$" 0 -v
expect unknown 2 '' 1 --bogus
expect two-files 2 '' 1 one.stickpose two.stickpose

# No display, or one that nobody serves: one line that names the cause, and status 1.
expect no-display 1 '' 1
grep -q '^stickpose: cannot open a display: .*DISPLAY is not set' "$err" ||
  { echo "FAIL no-display: stderr is: $(cat "$err")"; fail=1; }
expect absent-display 1 '' 1 -display :65000
grep -q '^stickpose: cannot open a display: .*:65000' "$err" ||
  { echo "FAIL absent-display: stderr is: $(cat "$err")"; fail=1; }

# Qt's own -platform reaches Qt: the offscreen window runs until stopped (timeout's 124).
timeout 3 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" -platform offscreen \
  >"$out" 2>"$err"
got=$?
if [ "$got" -ne 124 ]; then echo "FAIL -platform offscreen: ended with $got"; cat "$err"; fail=1; fi
timeout 3 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" -platform offscreen \
  /nonexistent/scene.stickpose >"$out" 2>"$err"
got=$?
if [ "$got" -ne 124 ]; then echo "FAIL a missing file: ended with $got"; cat "$err"; fail=1; fi
exit $fail
