#!/bin/sh
# installed_tree.sh CMAKE BUILD_DIR DEST APP_ID MIME_TYPE_OF POSE LICENSE: installs the build under a
# prefix of its own, as `cmake --install` does for a user, and checks what was installed with the
# validators desktops and software centres apply; then that a file manager knows saved scenes by
# their name and, given POSE under another name, by their content; and that the copyright file
# and the metainfo give the licence in LICENSE.
set -eu
cmake=$1 build=$2 dest=$3 id=$4 mime_type_of=$5 pose=$6 licence=$7
prefix=$dest/prefix
rm -rf "$dest"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail=0
check() { if ! "$@"; then echo "FAIL: $*"; fail=1; fi; }

entry=$prefix/share/applications/stickpose.desktop
check desktop-file-validate "$entry"
# The menu starts the installed program itself, whatever PATH holds, with the file it opens.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
check test "$exec_line" = "$prefix/bin/stickpose %f"
check test "$(sed -n 's/^TryExec=//p' "$entry")" = "$prefix/bin/stickpose"
check test -x "$prefix/bin/stickpose"
check test "$(sed -n 's/^MimeType=//p' "$entry")" = "application/x-stickpose;"

check appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"

metainfo=$prefix/share/metainfo/$id.metainfo.xml
check test "$(head -n 1 "$licence")" = "MIT License"
check grep -q '^  <project_license>MIT</project_license>$' "$metainfo"
# Debian's copyright format: the holders of the notice, and the permission text, indented, with a
# blank line as " .".
copyright=$prefix/share/doc/stickpose/copyright
check test "$(sed -n 's/^Copyright: //p' "$copyright")" = \
  "$(sed -n 's/^Copyright (c) //p' "$licence")"
check test "$(sed -n '/^License: Expat$/,$p' "$copyright" | sed '1d; s/^ //; s/^\.$//')" = \
  "$(sed -n '/^Permission is hereby granted/,$p' "$licence")"

man_page=$prefix/share/man/man1/stickpose.1.gz
check test -s "$man_page"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >/dev/null)
check test -z "$warnings"
[ -z "$warnings" ] || echo "$warnings"

check test -s "$prefix/share/icons/hicolor/scalable/apps/stickpose.svg"
check test -s "$prefix/share/icons/hicolor/scalable/mimetypes/application-x-stickpose.svg"
for size in 16 22 24 32 48 64 128 256; do
  check test -s "$prefix/share/icons/hicolor/${size}x$size/apps/stickpose.png"
  check test -s "$prefix/share/icons/hicolor/${size}x$size/mimetypes/application-x-stickpose.png"
done

mime=$prefix/share/mime
# It reports a malformed file or a bad rule on stderr, and exits with 0 all the same.
complaints=$(XDG_DATA_HOME=$prefix/share update-mime-database "$mime" 2>&1 >/dev/null)
check test -z "$complaints"
[ -z "$complaints" ] || echo "$complaints"
: >"$dest/empty.stickpose"
cp "$pose" "$dest/a pose without its extension"
echo '{"format": "something else"}' >"$dest/other"
types=$(XDG_DATA_HOME=$prefix/share XDG_DATA_DIRS=/usr/share "$mime_type_of" "$dest/empty.stickpose" \
  "$dest/a pose without its extension" "$dest/other" | tr '\n' ' ')
check test "$types" = "application/x-stickpose application/x-stickpose text/plain "
[ "$types" = "application/x-stickpose application/x-stickpose text/plain " ] ||
  echo "file types found: $types"
exit $fail
