#!/bin/sh
# fresh_root.sh DEBOOTSTRAP DEB WORKDIR: bootstraps a minimal Debian 12 into WORKDIR/root, installs
# the package there with apt (which fetches its dependencies), starts the program under Xvfb in
# that root and waits for its window. Everything runs in private mount and PID namespaces, so
# the mounts and every process started inside go away with the test. The whole session is kept
# in WORKDIR/transcript.log.
set -eu
debootstrap=$1 deb=$2 work=$3
mirror=${STICKPOSE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
[ -s "$deb" ] || { echo "no package at $deb: run cpack --preset package (scripts/package) first"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "needs root, for debootstrap and chroot"; exit 1; }

root=$work/root
transcript=$work/transcript.log
rm -rf "$work"
mkdir -p "$work"
exec 3>&1 >"$transcript" 2>&1 </dev/null
trap 'status=$?; cat "$transcript" >&3; exit $status' EXIT

echo "== debootstrap --variant=minbase bookworm"
"$debootstrap" --variant=minbase bookworm "$root" "$mirror" | tail -n 1
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
name=$(basename "$deb")

cat >"$root/tmp/inside.sh" <<INSIDE
set -eu
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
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
