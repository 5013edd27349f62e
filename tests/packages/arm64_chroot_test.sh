#!/usr/bin/env bash
# Installs the arm64 Debian package of vy as the owner of a 64-bit ARM
# machine would: with apt, on a minimal Debian 12 for arm64 that runs in a
# chroot under qemu, so that apt must find every dependency among Debian's
# arm64 packages. Then a user who is not root runs the vy it installed.
#
#   arm64_chroot_test.sh <vy_<version>_arm64.deb>
#
# Run it as root: chroot and mounts need it. The base system is made once
# with debootstrap, from the mirror in this machine's apt sources, and
# cached in /var/tmp (delete the tarball to take a newer point release);
# that first run takes some minutes more. Each run unpacks a copy of its
# own and removes it at the end.
set -uo pipefail
if [[ $(id -u) -ne 0 ]]; then
  echo "arm64_chroot_test.sh: run as root (chroot and mounts need it)" >&2
  exit 2
fi
if [[ $# -ne 1 || ! -f ${1:-} ]]; then
  echo "usage: arm64_chroot_test.sh <vy_<version>_arm64.deb>" >&2
  exit 2
fi
package=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/checks.sh
source "$here/../checks.sh"

base=/var/tmp/vy-arm64-bookworm.tar
path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
build=""
root=""
step=""

die() {
  echo "FAILED: $*"
  exit 1
}

# Everything mounted below a folder, the deepest first, since /dev is
# bound with the mounts below it.
mounts_below() {
  findmnt -rn -o TARGET | awk -v folder="$1/" 'index($0, folder) == 1' | sort -r
}

# Ends what still runs in a chroot, asking first: what a step cut short
# leaves behind, such as apt's download methods, keeps the mounts busy.
end_processes_in() {
  local folder=$1 signal=TERM second process
  local -a processes
  for second in {1..10}; do
    processes=()
    for process in /proc/[0-9]*; do
      [[ $(readlink "$process/root" 2>/dev/null) == "$folder" ]] && processes+=("${process#/proc/}")
    done
    ((${#processes[@]} > 0)) || return 0
    ((second > 5)) && signal=KILL
    kill -s "$signal" "${processes[@]}" 2>/dev/null
    sleep 1
  done
}

# Unmounts what a run mounted below a folder, then removes the folder; a
# folder with something still mounted is left alone, so that removing it
# never reaches into this machine's /dev or /sys.
take_down() {
  local folder=$1
  [[ -n $folder && -d $folder ]] || return 0
  end_processes_in "$folder"
  mounts_below "$folder" | xargs -r umount
  if [[ -n $(mounts_below "$folder") ]]; then
    echo "FAILED: still mounted below $folder:"
    mounts_below "$folder"
    return 1
  fi
  rm -rf --one-file-system "$folder"
}

cleanup() {
  # A step cut short by a signal must end before its mounts can go.
  if [[ -n $step ]]; then
    kill "$step" 2>/dev/null
    wait "$step"
    step=""
  fi
  take_down "$build" || failures=$((failures + 1))
  take_down "$root" || failures=$((failures + 1))
  build=""
  root=""
  rm -rf "$work"
}
trap 'cleanup; ((failures == 0)) || exit 1' EXIT
# Without these, a signal would end the run without the EXIT trap, and
# leave the chroot mounted.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Runs a slow step with a time limit, so that a hang ends the run and
# names the step. Its output is shown only when it fails. It runs in the
# background because only then does a signal reach the traps at once,
# not when the step ends.
bounded() {
  local limit=$1 what=$2 status
  shift 2
  timeout --kill-after=10 "$limit" "$@" >"$work/step.log" 2>&1 &
  step=$!
  wait "$step"
  status=$?
  step=""
  ((status == 0)) && return 0
  tail -n 20 "$work/step.log"
  if ((status == 124 || status == 137)); then
    echo "FAILED: $what did not finish within $limit seconds"
  else
    echo "FAILED: $what exited with $status"
  fi
  return 1
}

# How a quick command ended; 124 is timeout's own.
ended() {
  if (($1 == 124)); then echo "did not finish within 60 seconds"; else echo "exited with $1"; fi
}

echo "== what this needs"
bash "$here/../../tools/install-packages.sh" debootstrap qemu-user-static ||
  die "could not install debootstrap and qemu-user-static"
# The kernel hands arm64 programs to qemu. With the F flag of Debian's
# registration it opens qemu once, here, so the chroot needs no copy.
binfmt=/proc/sys/fs/binfmt_misc
if [[ ! -e $binfmt/qemu-aarch64 ]]; then
  echo "registering qemu for arm64 programs with binfmt_misc"
  [[ -e $binfmt/register ]] || mount -t binfmt_misc binfmt_misc "$binfmt" ||
    die "could not mount binfmt_misc"
  cat /usr/lib/binfmt.d/qemu-aarch64.conf >"$binfmt/register" ||
    die "could not register qemu-aarch64 with binfmt_misc"
fi
grep -qx enabled "$binfmt/qemu-aarch64" || die "binfmt_misc's qemu-aarch64 is disabled"
grep -q '^flags: .*F' "$binfmt/qemu-aarch64" ||
  die "binfmt_misc's qemu-aarch64 lacks the F flag, so qemu cannot start in a chroot"
echo "binfmt_misc: qemu-aarch64 $(sed -n 's/^flags: //p' "$binfmt/qemu-aarch64")"

# The one mirror this machine reaches is the one its apt uses.
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
[[ -n $mirror ]] || mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
[[ -n $mirror ]] || die "no Debian mirror in this machine's apt sources"

if [[ ! -f $base ]]; then
  echo "== making a minimal Debian 12 for arm64 (once; cached in $base)"
  build=$(mktemp -d /var/tmp/vy-arm64-build.XXXXXX)
  chmod 755 "$build"
  debootstrap_log() { tail -n 20 "$build/debootstrap/debootstrap.log" 2>/dev/null; }
  bounded 900 "debootstrap's first stage" \
    debootstrap --arch=arm64 --foreign --variant=minbase bookworm "$build" "$mirror" ||
    { debootstrap_log; exit 1; }
  # The second stage runs the arm64 system's own programs, under qemu.
  bounded 2400 "debootstrap's second stage" \
    env -i PATH="$path" LANG=C.UTF-8 chroot "$build" /debootstrap/debootstrap --second-stage ||
    { debootstrap_log; exit 1; }
  [[ -z $(mounts_below "$build") ]] || die "debootstrap left mounts: $(mounts_below "$build")"
  # Owners by number: names may map to other numbers on this machine.
  if ! tar --numeric-owner -C "$build" -cf "$base.part" . || ! mv "$base.part" "$base"; then
    rm -f "$base.part"
    die "could not write $base"
  fi
  take_down "$build" || exit 1
  build=""
fi

echo "== a fresh arm64 Debian 12 from $base"
root=$(mktemp -d /var/tmp/vy-arm64-root.XXXXXX)
chmod 755 "$root" # as a real root: apt's _apt user must reach inside
tar --numeric-owner -C "$root" -xf "$base" || die "could not unpack $base"
# Exactly this machine's sources, so apt reaches the same mirror;
# debootstrap's sources.list would name its first suite twice.
if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
  cp /etc/apt/sources.list.d/debian.sources "$root/etc/apt/sources.list.d/"
  rm -f "$root/etc/apt/sources.list"
else
  cp /etc/apt/sources.list "$root/etc/apt/sources.list"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$package" "$root/tmp/"
mount -t proc proc "$root/proc" || die "could not mount proc in the chroot"
mount --rbind /dev "$root/dev" || die "could not bind /dev in the chroot"
# A slave, so that unmounting its /dev/pts cannot unmount this machine's.
mount --make-rslave "$root/dev" || die "could not make the chroot's /dev a slave"
mount --bind /sys "$root/sys" || die "could not bind /sys in the chroot"

# Commands in the chroot run as on a machine just set up: nothing of this
# session's environment leaks in. A user who is not root shows that the
# package's files are open to all, and that vy keeps its own in that
# user's home. Quick commands get a minute.
in_root=(chroot "$root" /usr/bin/env -i HOME=/root PATH="$path" LANG=C.UTF-8
  DEBIAN_FRONTEND=noninteractive)
in_user=(chroot "$root" /usr/bin/setpriv --reuid=user --regid=user --init-groups
  /usr/bin/env -i HOME=/home/user PATH="$path" LANG=C.UTF-8)
as_root() { timeout --kill-after=10 60 "${in_root[@]}" "$@"; }
as_user() { timeout --kill-after=10 60 "${in_user[@]}" "$@"; }

machine=$(as_root uname -m)
architecture=$(as_root dpkg --print-architecture)
echo "uname -m: $machine"
echo "dpkg --print-architecture: $architecture"
[[ $machine == aarch64 ]] || fail "uname -m in the chroot says $machine"
[[ $architecture == arm64 ]] || fail "dpkg in the chroot is for $architecture"
# vy opens libcurl only to look prices up, which nothing below does, so
# only this shows that apt brought it: the base must not have it already.
as_root dpkg-query -W libcurl4 >/dev/null 2>&1 && die "the base system already has libcurl4"

echo "== apt-get install $(basename "$package")"
bounded 600 "apt-get update" "${in_root[@]}" apt-get update || exit 1
bounded 900 "apt-get install" \
  "${in_root[@]}" apt-get install -y --no-install-recommends "/tmp/$(basename "$package")" || exit 1
grep -E '^[0-9]+ upgraded' "$work/step.log"
for name in vy libcurl4 libc6 libstdc++6 libgcc-s1; do
  # shellcheck disable=SC2016  # dpkg-query expands them
  state=$(as_root dpkg-query -W -f='${Status} ${Architecture} ${Version}' "$name" 2>&1)
  echo "$name: $state"
  [[ $state == "install ok installed arm64 "* ]] || fail "$name after apt-get install: $state"
done
as_root ldconfig -p | grep -q 'libcurl\.so\.4 .*AArch64' ||
  fail "the loader in the chroot finds no libcurl.so.4 for arm64"

as_root useradd --create-home --shell /bin/sh user || die "could not add a user to the chroot"

echo "== vy --help"
expect_help_screen "vy in the arm64 chroot" as_user vy
cat "$work/help-stdout"

echo "== vy buy 1 btc"
bought=$(as_user vy buy 1 btc 2>&1)
status=$?
echo "$bought"
((status == 0)) || fail "vy buy 1 btc $(ended $status)"
[[ $bought == $'Previous holdings of BTC : 0\nNew holdings of BTC : 1' ]] ||
  fail "vy buy 1 btc did not tell of the one BTC bought"

echo "== vy get wallet"
wallet=$(as_user vy get wallet 2>&1)
status=$?
echo "$wallet"
((status == 0)) || fail "vy get wallet $(ended $status)"
[[ $wallet == "BTC: 1.00" ]] || fail "vy get wallet does not show the one BTC bought"
owner=$(as_root stat -c %U /home/user/vy/wallet.json 2>&1)
[[ $owner == user ]] || fail "the wallet in the user's home: $owner"

echo "== taking the chroot down"
folder=$root
cleanup
if [[ -e $folder ]]; then
  fail "$folder is still there"
else
  echo "nothing left mounted below $folder; removed"
fi
finish "the arm64 package installs with apt and runs on Debian 12 for arm64"
