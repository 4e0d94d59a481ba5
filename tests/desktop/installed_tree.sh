#!/bin/sh
# installed_tree.sh CMAKE BUILD_DIR DEST APP_ID: installs the build under a prefix of its own, as
# `cmake --install` does for a user, and checks what was installed with the validators desktops
# and software centres apply.
set -eu
cmake=$1 build=$2 dest=$3 id=$4
prefix=$dest/prefix
rm -rf "$dest"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail=0
check() { if ! "$@"; then echo "FAIL: $*"; fail=1; fi; }

entry=$prefix/share/applications/stickpose.desktop
check desktop-file-validate "$entry"
# The menu starts the installed program itself, whatever PATH holds.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
check test "$exec_line" = "$prefix/bin/stickpose"
check test "$(sed -n 's/^TryExec=//p' "$entry")" = "$exec_line"
check test -x "$exec_line"

check appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"

man_page=$prefix/share/man/man1/stickpose.1.gz
check test -s "$man_page"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >/dev/null)
check test -z "$warnings"
[ -z "$warnings" ] || echo "$warnings"

check test -s "$prefix/share/icons/hicolor/scalable/apps/stickpose.svg"
for size in 16 22 24 32 48 64 128 256; do
  check test -s "$prefix/share/icons/hicolor/${size}x$size/apps/stickpose.png"
done
exit $fail
