#!/bin/sh
# smoke.sh WESTON SCREENSHOOTER STICKPOSE FIND_STARTUP_PICTURE WORKDIR
# weston's headless backend on a socket of its own in a private runtime directory, no display
# needed; the program on it through Qt's Wayland platform, with the client side of the protocol
# traced (WAYLAND_DEBUG). Passes when the window was given a title, configured, drawn into and
# shows the start-up picture in a screenshot, and the program printed nothing else.
set -u
weston=$1 screenshooter=$2 exe=$3 find=$4 work=$5
rm -rf "$work"
mkdir -p "$work"
runtime=$(mktemp -d /tmp/stickpose-wayland.XXXXXX)  # 0700; a socket path has to stay short
socket=stickpose-smoke
weston_pid= program_pid=
cleanup() {
  [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null
  [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null
  wait
  rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 1' HUP INT PIPE TERM  # so that cleanup runs on those too
fail() {
  echo "FAIL: $*"
  echo "-- stickpose's stderr, without the protocol trace:"; grep -v '^\[' "$work/stickpose.err"
  echo "-- weston:"; tail -n 20 "$work/weston.log"
  exit 1
}
# until SECONDS COMMAND...: polls the command every tenth of a second.
until_true() {
  n=$(( $1 * 10 )); shift
  while [ $n -gt 0 ]; do "$@" && return 0; n=$((n - 1)); sleep 0.1; done
  return 1
}
traced() { grep -Eq -e "$1" "$work/stickpose.err"; }

# --use-pixman: the default renderer of the headless backend keeps no pixels to screenshoot.
# --debug lets any client take a screenshot.
env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" "$weston" \
  --backend=headless-backend.so --socket="$socket" --use-pixman --debug \
  --width=1024 --height=768 --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
until_true 10 test -S "$runtime/$socket" || fail "weston made no socket"

env -u DISPLAY XDG_RUNTIME_DIR="$runtime" XDG_STATE_HOME="$runtime/state" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
  WAYLAND_DEBUG=client "$exe" >"$work/stickpose.out" 2>"$work/stickpose.err" &
program_pid=$!

until_true 30 traced '-> wl_surface@[0-9]+\.attach\(wl_buffer@' ||
  fail "the window was never drawn into"
traced '-> xdg_toplevel@[0-9]+\.set_title\("Form1"\)' || fail "no title Form1"
traced '-> xdg_toplevel@[0-9]+\.set_app_id\("stickpose"\)' || fail "no app id matching stickpose.desktop"
traced '-> xdg_surface@[0-9]+\.ack_configure' || fail "the compositor never configured the window"
echo "traced: title Form1, app id stickpose, configured, buffer attached"

shot() {
  rm -f "$work"/wayland-screenshot-*.png
  (cd "$work" && env -u DISPLAY XDG_RUNTIME_DIR="$runtime" XDG_STATE_HOME="$runtime/state" WAYLAND_DISPLAY="$socket" "$screenshooter") &&
    "$find" "$work"/wayland-screenshot-*.png
}
until_true 10 shot || fail "no screenshot shows the start-up picture"
kill -0 "$program_pid" 2>/dev/null || fail "the program is gone"

# Everything the program printed that is not the protocol trace is a warning.
if grep -v '^\[' "$work/stickpose.err" | grep -q . || [ -s "$work/stickpose.out" ]; then
  fail "the program printed something"
fi
echo "no output besides the protocol trace"
