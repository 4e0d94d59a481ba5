#!/bin/sh
# export_command.sh STICKPOSE SCENE: `stickpose --export` with no display at all writes every type
# from a scene file, the same bytes each time; a failure is one line on stderr and status 1, a
# wrong command line status 2 with the usage; nothing half written is left.
set -u
exe=$1 scene=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" "$@"; }
# expect_type OUT MAGIC OFFSET [OPTIONS...]: exported, twice the same, starting with MAGIC at OFFSET.
expect_type() {
  out=$1 magic=$2 offset=$3
  shift 3
  if ! run --export "$dir/$out" "$@" "$scene" 2>"$dir/err"; then
    echo "FAIL $out: status $?: $(cat "$dir/err")"; fail=1; return
  fi
  [ ! -s "$dir/err" ] || { echo "FAIL $out: said $(cat "$dir/err")"; fail=1; }
  got=$(dd if="$dir/$out" bs=1 skip="$offset" count=${#magic} 2>/dev/null)
  [ "$got" = "$magic" ] || { echo "FAIL $out: starts with '$got', not '$magic'"; fail=1; }
  cp "$dir/$out" "$dir/first"
  run --export "$dir/$out" "$@" "$scene" 2>/dev/null
  cmp -s "$dir/first" "$dir/$out" || { echo "FAIL $out: a second export gave other bytes"; fail=1; }
  rm -f "$dir/first" "$dir/err"
}
expect_type still.png PNG 1
expect_type big.png PNG 1 --scale 4 --transparent --no-handles
expect_type walk.apng acTL 37
expect_type walk.gif GIF89a 0
expect_type walk.webp WEBP 8
expect_type walk.svg '<?xml' 0
expect_type sheet.json '{' 0
[ -f "$dir/sheet.png" ] || { echo "FAIL sheet.json: no sheet.png beside it"; fail=1; }
run --export "$dir/frames" "$scene" || { echo "FAIL a sequence: status $?"; fail=1; }
[ -f "$dir/frames/frames-0001.png" ] || { echo "FAIL a sequence: no frames/frames-0001.png"; fail=1; }

# expect_refusal WHAT STATUS ARGS...: that status, one line on stderr (then the usage for 2), and
# nothing beside the files that were there.
expect_refusal() {
  what=$1 status=$2
  shift 2
  before=$(ls -A "$dir" | sort)
  run "$@" >"$dir/out" 2>"$dir/err"
  got=$?
  [ "$got" -eq "$status" ] || { echo "FAIL $what: status $got, wanted $status"; fail=1; }
  lines=$(wc -l <"$dir/err")
  wanted=$([ "$status" -eq 2 ] && echo 2 || echo 1)
  [ "$lines" -eq "$wanted" ] || { echo "FAIL $what: $lines lines on stderr: $(cat "$dir/err")"; fail=1; }
  head -n 1 "$dir/err" | grep -q '^stickpose: ' || { echo "FAIL $what: $(cat "$dir/err")"; fail=1; }
  rm -f "$dir/out" "$dir/err"
  [ "$(ls -A "$dir" | sort)" = "$before" ] || { echo "FAIL $what: left files behind"; fail=1; }
}
mkfifo "$dir/pipe.gif"
expect_refusal "a type no export writes" 1 --export "$dir/walk.jpg" "$scene"
expect_refusal "a FIFO" 1 --export "$dir/pipe.gif" "$scene"
expect_refusal "a folder that is not there" 1 --export "$dir/none/walk.gif" "$scene"
expect_refusal "a file that is not there" 1 --export "$dir/walk.gif" "$dir/none.stickpose"
expect_refusal "frames the file does not have" 1 --export "$dir/walk.gif" --frames 2-3 "$scene"
cp "$scene" "$dir/walk.json"
expect_refusal "the file exported itself, as a sheet's JSON" 1 --export "$dir/walk.json" "$dir/walk.json"
cmp -s "$scene" "$dir/walk.json" || { echo "FAIL the file exported was written over"; fail=1; }
rm -f "$dir/walk.json"
expect_refusal "a scale of 5" 2 --export "$dir/walk.gif" --scale 5 "$scene"
expect_refusal "an unknown option" 2 --export "$dir/walk.gif" --loop "$scene"
exit $fail
