#!/usr/bin/env bash
# Sets up and makes every release artifact of vy in dist/, from the
# committed HEAD (uncommitted changes are left out), and prints their paths:
#
#   vy_<version>_amd64.deb             the Debian package, on Debian's libcurl
#   vy-<version>-linux-x86_64.tar.gz   a static vy, its manual page, completions, README and licence
#   vy_<version>_arm64.deb             both again, for 64-bit ARM
#   vy-<version>-linux-aarch64.tar.gz
#   vy-<version>-windows-x86_64.zip    vy.exe, README.txt and LICENSE.txt
#   vy-<version>-x64.msi               the Windows installer
#   vy-<version>.tar.gz                the source
#   SHA256SUMS                         the checksums of all of the above
#
# The artifacts are the same, byte for byte, whoever makes them, wherever
# and whenever: every time in them is the commit's (SOURCE_DATE_EPOCH), and
# nothing of the machine that makes them (paths, user, umask, time zone)
# goes in. The tarballs' vy carries its own HTTPS stack, which
# packaging/linux/static_https_stack.sh builds once and keeps in
# $VY_STATIC_HTTPS_CACHE (by default the user's cache folder). Run in an
# unpacked source archive, which has no git, it makes the
# same artifacts but the source archive, from the tree as it is and the
# commit time the archive carries.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh" release >&2

# What the build leaves on files and archives, whoever runs it.
umask 022
export TZ=UTC LC_ALL=C.UTF-8

version=$(sed -n 's/^project(vy VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dist=$root/dist
rm -rf "$dist"
mkdir -p "$dist"

# --- the source, and the time every artifact carries
if [[ -e $root/.git ]]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct HEAD)
  # gzip -n: no name or time in the gzip header.
  git -C "$root" archive --format=tar --prefix="vy-$version/" HEAD |
    gzip -9n >"$dist/vy-$version.tar.gz"
  tar -xzf "$dist/vy-$version.tar.gz" -C "$work"
  source=$work/vy-$version
else
  # git archive wrote the commit's time into this file (.gitattributes).
  SOURCE_DATE_EPOCH=$(cat "$root/packaging/source_date_epoch")
  source=$root
fi
export SOURCE_DATE_EPOCH
echo "Making vy $version as of $(date -d "@$SOURCE_DATE_EPOCH" '+%F %T %Z')" >&2

# --- Linux: for each processor, the Debian package, on Debian's own
# libcurl so that Debian's updates reach it; and a tarball of the same
# files, but with a static vy that runs on any Linux.
#   linux_release <preset> <Debian's name for the processor> <the kernel's>
# Each build goes to a fresh folder here, not to its preset's folder in the
# source: without git the source is the user's own tree, and what an earlier
# build left there must not reach a release.
static_https_cache=${VY_STATIC_HTTPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vy/static-https-stack}
linux_release() {
  local preset=$1 architecture=$2 machine=$3
  local linux=$work/$preset
  cmake -S "$source" --preset "$preset" -B "$linux" >/dev/null
  cmake --build "$linux" -j2 >&2
  (cd "$linux" && cpack -G DEB -B "$work/deb-$architecture") >&2
  cp "$work/deb-$architecture/vy_${version}_$architecture.deb" "$dist/"

  local stack
  stack=$(bash "$source/packaging/linux/static_https_stack.sh" "$architecture" "$static_https_cache")
  local static=$work/$preset-static
  cmake -S "$source" --preset "$preset-static" -B "$static" -DVY_STATIC_HTTPS_STACK="$stack" \
    >/dev/null
  cmake --build "$static" -j2 >&2
  # The tarball's manual page names the README where its README says to
  # put it, below /usr/local.
  local stage=$work/stage-$architecture
  DESTDIR=$stage cmake --install "$static" --prefix /usr/local --strip >/dev/null
  local installed=$stage/usr/local
  local tarball=$work/tarball-$architecture/vy-$version
  mkdir -p "$tarball"
  cp "$installed/bin/vy" "$installed/share/man/man1/vy.1" "$tarball/"
  cp "$installed/share/bash-completion/completions/vy" "$tarball/vy.bash"
  cp "$installed/share/zsh/site-functions/_vy" "$installed/share/fish/vendor_completions.d/vy.fish" \
    "$installed/share/doc/vy/README.md" "$installed/share/doc/vy/LICENSE" "$tarball/"
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
    --format=gnu -C "$work/tarball-$architecture" -cf - "vy-$version" |
    gzip -9n >"$dist/vy-$version-linux-$machine.tar.gz"
}
linux_release release-linux amd64 x86_64
linux_release release-linux-arm64 arm64 aarch64

# --- Windows: vy.exe, in a zip and in an installer
windows=$work/windows
cmake -S "$source" --preset release-windows -B "$windows" >/dev/null
cmake --build "$windows" --target vy -j2 >&2
DESTDIR=$work/stage-windows cmake --install "$windows" --prefix / --strip >/dev/null
exe=$work/stage-windows/bin/vy.exe
bash "$source/packaging/windows/make_zip.sh" "$exe" "$source" \
  "$dist/vy-$version-windows-x86_64.zip" >&2
bash "$source/packaging/windows/make_msi.sh" "$exe" "$source" "$version" \
  "$dist/vy-$version-x64.msi" >&2

(cd "$dist" && sha256sum -- *) >"$work/SHA256SUMS"
mv "$work/SHA256SUMS" "$dist/"
ls -d "$dist"/*
