#!/usr/bin/env bash
# uninstall.sh SOURCE_DIR WORK: installs with scripts/install into a home of its own (~/.local, the
# default prefix) and uninstalls again, and checks that the home is then as it was: every folder
# the install made and that is empty again is gone, and the folders that were there before, empty
# or not, and those that have come to hold other files, stay.
set -euo pipefail
source=$1 work=$2
rm -rf "$work"

tree() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort); }
fail=0

# Case: a home with no ~/.local at all, installed into twice.
home=$work/bare
mkdir -p "$home"
for i in 1 2; do HOME=$home "$source/scripts/install" >"$work/bare-install-$i.log" 2>&1; done
HOME=$home "$source/scripts/install" --uninstall >"$work/bare-uninstall.log" 2>&1
if [ -n "$(tree "$home")" ]; then
  echo "FAIL: a home without ~/.local keeps after the uninstall:"
  tree "$home"
  fail=1
fi

# Case: a home whose ~/.local has folders of its own, one of them empty, and a file that another
# program puts into a folder the install made.
home=$work/lived-in
mkdir -p "$home/.local/bin" "$home/.local/share/icons" "$home/.local/share/applications"
echo '[Desktop Entry]' >"$home/.local/share/applications/other.desktop"
before=$(tree "$home")
HOME=$home "$source/scripts/install" >"$work/lived-in-install.log" 2>&1
[ -d "$home/.local/share/man/man1" ] || { echo "FAIL: the install made no man1 folder"; fail=1; }
echo other >"$home/.local/share/man/man1/other.1"
HOME=$home "$source/scripts/install" --uninstall >"$work/lived-in-uninstall.log" 2>&1
# The menu's list of file types is built again for the entries that are left.
expected=$(printf '%s\n' "$before" ./.local/share/man ./.local/share/man/man1 \
  ./.local/share/man/man1/other.1 ./.local/share/applications/mimeinfo.cache | LC_ALL=C sort)
if [ "$(tree "$home")" != "$expected" ]; then
  echo "FAIL: a lived-in home, after the uninstall:"
  diff <(echo "$expected") <(tree "$home") || true
  fail=1
fi
exit $fail
