#!/usr/bin/env bash
# desktop_alternatives.sh SOURCE_DIR WORK: runs scripts/deps' stickpose_install_missing with an
# apt-get that installs a window manager as Debian's openbox does (registering it for
# x-window-manager at priority 90 and x-session-manager at 40), against an alternatives database
# of its own, and checks that what the desktop starts is what it was before, in each way a
# desktop can have chosen: by priority, by hand, not at all. Also that the install says what it
# installs in one line, each package once, and leaves apt's output to the log.
set -euo pipefail
source=$1 work=$2
rm -rf "$work"
mkdir -p "$work/bin"
real_update_alternatives=$(command -v update-alternatives)

cat >"$work/bin/update-alternatives" <<WRAPPER
#!/bin/sh
exec "$real_update_alternatives" --root "$work/root" "\$@"
WRAPPER
cat >"$work/bin/apt-get" <<'APT'
#!/bin/sh
for i in $(seq 40); do echo "Unpacking something ($i) ..."; done
[ "$1" = install ] || exit 0
update-alternatives --install /usr/bin/x-window-manager x-window-manager /usr/bin/openbox 90
update-alternatives --install /usr/bin/x-session-manager x-session-manager /usr/bin/openbox-session 40
APT
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*
export PATH=$work/bin:$PATH

source "$source/scripts/deps"
# shellcheck disable=SC2034 # read through a nameref by stickpose_install_missing
STICKPOSE_WM_PACKAGES=(stickpose-test-no-such-wm stickpose-test-no-such-tool)
# shellcheck disable=SC2034
STICKPOSE_TOOL_PACKAGES=(stickpose-test-no-such-tool)

# Each case: the name, then what the desktop has registered before (NAME PATH PRIORITY, "set NAME
# PATH" for a choice by hand), and what update-alternatives --get-selections shows afterwards.
cases=(
  "chosen by priority, below the window manager's"
  "x-window-manager /usr/bin/deskwm 60; x-session-manager /usr/bin/desksession 30"
  "x-session-manager manual /usr/bin/desksession
x-window-manager manual /usr/bin/deskwm"

  "chosen by hand"
  "x-window-manager /usr/bin/deskwm 60; set x-window-manager /usr/bin/deskwm"
  "x-window-manager manual /usr/bin/deskwm"

  "chosen by priority, above the window manager's"
  "x-window-manager /usr/bin/deskwm 95"
  "x-window-manager auto /usr/bin/deskwm"

  "none"
  ""
  ""
)

fail=0
for ((i = 0; i < ${#cases[@]}; i += 3)); do
  name=${cases[i]} before=${cases[i + 1]} expected=${cases[i + 2]}
  root=$work/root
  rm -rf "$root"
  mkdir -p "$root/usr/bin" "$root/etc/alternatives" "$root/var/lib/dpkg/alternatives"
  for program in deskwm desksession openbox openbox-session; do
    printf '#!/bin/sh\n' >"$root/usr/bin/$program"
    chmod +x "$root/usr/bin/$program"
  done
  IFS=';' read -ra steps <<<"$before"
  for step in "${steps[@]}"; do
    read -r a b c <<<"$step"
    if [ "$a" = set ]; then
      update-alternatives --quiet --set "$b" "$c"
    else
      update-alternatives --quiet --install "/usr/bin/$a" "$a" "$b" "$c"
    fi
  done
  choices_before=$(update-alternatives --get-selections | grep -E '^x-(window|session)-manager ' || true)

  log=$work/apt.log
  : >"$log"
  printed=$(STICKPOSE_INSTALL_LOG=$log stickpose_install_missing wm tool)
  after=$(update-alternatives --get-selections | tr -s ' ' | grep -E '^x-(window|session)-manager ' || true)
  if [ "$after" != "$expected" ]; then
    printf 'FAIL (%s): the alternatives afterwards\n%s\nexpected\n%s\n(before: %s)\n' \
      "$name" "$after" "$expected" "$choices_before"
    fail=1
  fi
  first=$(head -n 1 <<<"$printed")
  if [ "$first" != "Installing what wm/tool needs and is missing, with its dependencies: stickpose-test-no-such-wm stickpose-test-no-such-tool (apt's output: $log)" ]; then
    printf 'FAIL (%s): the first line printed is\n%s\n' "$name" "$first"
    fail=1
  fi
  # One line for the install and one for each alternative put back: apt's own go to the log.
  changed=$(grep -c -E '^(Set|Took away) ' <<<"$printed" || true)
  if [ "$(wc -l <<<"$printed")" -ne $((1 + changed)) ] || [ "$(grep -c Unpacking "$log")" -ne 80 ]; then
    printf 'FAIL (%s): printed\n%s\n' "$name" "$printed"
    fail=1
  fi
done
exit $fail
