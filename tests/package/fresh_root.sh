#!/bin/sh
# fresh_root.sh DEBOOTSTRAP DEB WORKDIR: bootstraps a minimal Debian 12 into WORKDIR/root, installs
# the package there with apt (which fetches its dependencies), starts the program under Xvfb in
# that root and waits for its window. Everything runs in private mount and PID namespaces, so
# the mounts and every process started inside go away with the test, and the root itself (some
# 700 MB, all of it root's) goes at the end, pass or fail. What stays is the whole session, in
# WORKDIR/transcript.log. Where the mounts cannot be kept private (/ is not a mount point, as in
# a container) it writes why to WORKDIR/skipped and exits with 77, which CTest counts as skipped.
set -eu
debootstrap=$1 deb=$2 work=$3
mirror=${STICKPOSE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
[ -s "$deb" ] || { echo "no package at $deb: run cpack --preset package (scripts/package) first"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "needs root, for debootstrap and chroot"; exit 1; }

root=$work/root
transcript=$work/transcript.log
rm -rf --one-file-system "$work"
mkdir -p "$work"

# unshare makes its mounts private by changing the propagation of /, which only a mount point
# has; left shared, the chroot's /proc and /dev/pts would show up on the host.
if ! unshare --mount true 2>/dev/null && unshare --mount --propagation unchanged true 2>/dev/null
then
  echo "not tried in a fresh Debian root: / is not a mount point here (a container?), so unshare" \
       "cannot keep its mounts private" | tee "$work/skipped"
  exit 77
fi

exec 3>&1 >"$transcript" 2>&1 </dev/null
# --one-file-system: should a mount be left inside the root after all, rm stops at it rather
# than empty the host's /proc or /dev.
trap 'status=$?
  [ ! -d "$root" ] || echo "== rm -rf the fresh root, $(du -sm "$root" | cut -f 1) MB"
  rm -rf --one-file-system "$root" || status=1
  cat "$transcript" >&3
  exit $status' EXIT

echo "== debootstrap --variant=minbase bookworm"
# In a mount namespace of its own, so that the /proc and /sys debootstrap mounts in the root
# cannot outlive it, even when it fails half-way.
unshare --mount "$debootstrap" --variant=minbase bookworm "$root" "$mirror" | tail -n 1
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The root runs no init: a package's service stays stopped, as in any chroot, and invoke-rc.d is
# told so rather than guess and warn.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
cp "$deb" "$root/tmp/"
name=$(basename "$deb")

cat >"$root/tmp/inside.sh" <<INSIDE
set -eu
# A minimal root has no apt-utils, so debconf would warn on every install that it asks its
# questions after unpacking; nothing is asked here.
export DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes LC_ALL=C.UTF-8
mount -t tmpfs tmpfs /dev/shm
mkdir -p /dev/pts
mount -t devpts -o newinstance devpts /dev/pts
mkdir -m 700 /tmp/runtime
export XDG_RUNTIME_DIR=/tmp/runtime
echo "== apt-get install ./$name"
apt-get update -qq
apt-get install -y --no-install-recommends ./tmp/$name
echo "== apt-get install xvfb x11-utils (to show and find the window)"
apt-get install -y -qq --no-install-recommends xvfb x11-utils >/dev/null
echo "== dpkg -s stickpose"
dpkg -s stickpose | grep -E '^(Version|Installed-Size|Depends):'
echo "== stickpose --version"
stickpose --version
echo "== Xvfb :7, stickpose"
Xvfb :7 -screen 0 1024x768x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
for i in \$(seq 100); do [ -e /tmp/.X11-unix/X7 ] && break; sleep 0.1; done
DISPLAY=:7 stickpose >/tmp/stickpose.log 2>&1 &
found=
for i in \$(seq 300); do
  if found=\$(DISPLAY=:7 xwininfo -root -tree | grep '"Form1"'); then break; fi
  sleep 0.1
done
echo "window: \$found"
echo "stickpose's output:"; cat /tmp/stickpose.log
echo "\$found" | grep -q '340x340' && [ ! -s /tmp/stickpose.log ]
INSIDE

echo "== in the fresh root"
unshare --mount --pid --fork --mount-proc="$root/proc" chroot "$root" sh /tmp/inside.sh
echo "== PASS"
