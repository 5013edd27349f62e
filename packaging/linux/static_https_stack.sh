#!/usr/bin/env bash
# Builds the libcurl that a static vy links (the Linux tarballs' vy), for one
# processor, and prints the folder that holds it (lib/libcurl.a, include/):
#
#   static_https_stack.sh amd64|arm64 <cache folder>
#
# libcurl is built from Debian's own source package of curl, of the version
# this machine has installed, with only what vy uses: HTTP and HTTPS
# (OpenSSL), HTTP/2 (nghttp2), proxies, compressed answers (zlib), and
# c-ares to resolve names, since a static C library cannot load the name
# service plug-ins of the system it runs on. It knows no place of its own
# for the certificate authorities: vy finds the system's. The rest of the
# stack is Debian's static libraries (OpenSSL, nghttp2, zlib, c-ares, and
# the zstd that Debian 13's OpenSSL needs), which the build links as they
# are.
#
# A build is kept in the cache folder under a name made of this script and
# the versions of everything that goes into it, and used again while they
# stay the same; the versions are printed either way. The same inputs give
# the same bytes, wherever the build runs.
set -euo pipefail
architecture=${1:?amd64 or arm64}
cache=${2:?the cache folder}
case $architecture in
  amd64) triplet=x86_64-linux-gnu ;;
  arm64) triplet=aarch64-linux-gnu ;;
  *)
    echo "static_https_stack.sh: no such processor: $architecture (amd64 or arm64)" >&2
    exit 2
    ;;
esac
compiler=gcc
[[ $(dpkg --print-architecture) == "$architecture" ]] || compiler=$triplet-gcc

# What goes into the build: curl's source (the version of this machine's
# libcurl, built from it), the static libraries of the processor built
# for, the C library and the compiler.
version_of() { dpkg-query -W -f '${Version}' "$1" 2>/dev/null; }
curl_version=$(version_of "libcurl4-openssl-dev:$(dpkg --print-architecture)")
inputs="curl $curl_version
OpenSSL $(version_of "libssl-dev:$architecture")
nghttp2 $(version_of "libnghttp2-dev:$architecture")
zlib $(version_of "zlib1g-dev:$architecture")
c-ares $(version_of "libc-ares-dev:$architecture")
zstd $(version_of "libzstd-dev:$architecture")
C library $(version_of "libc6-dev:$architecture")
compiler $($compiler -dumpfullversion)"
for library in ssl crypto nghttp2 z cares zstd; do
  if [[ ! -f /usr/lib/$triplet/lib$library.a ]]; then
    echo "static_https_stack.sh: no /usr/lib/$triplet/lib$library.a: tools/setup.sh release installs it" >&2
    exit 1
  fi
done
key=$({ cat "$0"; echo "$architecture"; echo "$inputs"; } | sha256sum | cut -c1-16)
stack=$cache/$architecture-$key
echo "The static HTTPS stack for $architecture:" >&2
sed 's/^/  /' <<<"$inputs" >&2
if [[ -f $stack/lib/libcurl.a ]]; then
  echo "  kept from an earlier build in $stack" >&2
  echo "$stack"
  exit 0
fi

mkdir -p "$cache"
work=$(mktemp -d "$cache/.building-XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- the source, through a source list of this machine's own mirrors,
# with lists of its own, so that the system's apt set-up is left alone.
apt=$work/apt
mkdir -p "$apt/parts" "$apt/lists/partial" "$work/download"
: >"$apt/sources.list"
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [[ -f $list ]] && sed -n 's/^deb \(.*\)$/deb-src \1/p' "$list" >>"$apt/sources.list"
done
for sources in /etc/apt/sources.list.d/*.sources; do
  [[ -f $sources ]] && sed 's/^Types:.*$/Types: deb-src/' "$sources" >"$apt/parts/${sources##*/}"
done
apt_options=(-q -o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
  -o "Dir::State::Lists=$apt/lists" -o "APT::Sandbox::User=root")
apt-get "${apt_options[@]}" update >"$work/apt.log" 2>&1 || {
  cat "$work/apt.log" >&2
  exit 1
}
(cd "$work/download" && apt-get "${apt_options[@]}" source --download-only "curl=$curl_version") \
  >>"$work/apt.log" 2>&1 || {
  cat "$work/apt.log" >&2
  # A mirror keeps the sources of its current packages alone.
  echo "static_https_stack.sh: no source of curl $curl_version on the mirror; after" \
    "apt-get upgrade, this machine's libcurl will be the one the mirror has" >&2
  exit 1
}
source=$work/curl
dpkg-source -x "$work"/download/curl_*.dsc "$source" >>"$work/apt.log" 2>&1
# Among Debian's patches are those that make the GnuTLS (and, before
# Debian 13, NSS) flavours of the library; its OpenSSL flavour, this one,
# is built with them taken off again, the last one first.
for patch in $(tac "$source/debian/patches/series"); do
  case $patch in
    *gnutls* | *nss*) patch -s -R -p1 -d "$source" <"$source/debian/patches/$patch" ;;
  esac
done
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$source/debian/changelog" -STimestamp)
export SOURCE_DATE_EPOCH

# --- the build. Paths are mapped to fixed names, so that none of this
# machine's goes into the library.
build=$work/build
mkdir -p "$build"
flags="-O2 -ffunction-sections -fdata-sections -fstack-protector-strong"
flags+=" -ffile-prefix-map=$source=curl -ffile-prefix-map=$build=curl-build"
(cd "$build" && "$source/configure" --build="$(dpkg-architecture -qDEB_BUILD_GNU_TYPE)" \
  --host="$triplet" CC="$compiler" PKG_CONFIG="$triplet-pkg-config" CFLAGS="$flags" \
  CPPFLAGS=-D_FORTIFY_SOURCE=2 --prefix="$stack" \
  --disable-shared --enable-static --with-pic --disable-dependency-tracking \
  --with-openssl --with-nghttp2 --with-zlib --enable-ares \
  --without-brotli --without-zstd --without-libpsl --without-libidn2 --without-librtmp \
  --without-libssh2 --without-libssh --without-wolfssh --without-libgsasl \
  --without-ngtcp2 --without-nghttp3 --without-quiche --without-msh3 \
  --without-ca-bundle --without-ca-path --without-ca-fallback --disable-openssl-auto-load-config \
  --disable-ftp --disable-file --disable-ldap --disable-ldaps --disable-rtsp --disable-dict \
  --disable-telnet --disable-tftp --disable-pop3 --disable-imap --disable-smb --disable-smtp \
  --disable-gopher --disable-mqtt --disable-manual --disable-libcurl-option --disable-ntlm-wb \
  --disable-tls-srp --disable-unix-sockets --disable-cookies --disable-mime --disable-netrc \
  --disable-alt-svc --disable-hsts --disable-doh --disable-websockets --disable-ipfs \
  --disable-docs) >"$work/build.log" 2>&1 || {
  tail -n 40 "$work/build.log" >&2
  exit 1
}
# Options that this version's configure does not know (some came or went
# between Debian 12's curl and 13's) it passes over with a warning; and
# whatever a newer curl would turn on besides, it must speak HTTP and
# HTTPS alone.
grep 'unrecognized options' "$work/build.log" | sort -u | sed 's/^/  /' >&2 || true
protocols=$(sed -n 's/^SUPPORT_PROTOCOLS *= *//p' "$build/Makefile")
if [[ $protocols != "HTTP HTTPS" ]]; then
  echo "static_https_stack.sh: this libcurl would speak $protocols, not only HTTP and HTTPS" >&2
  exit 1
fi
make -C "$build/lib" -j"$(nproc)" >>"$work/build.log" 2>&1 || {
  tail -n 40 "$work/build.log" >&2
  exit 1
}
# Only the library and its headers; into place whole, or not at all.
make -C "$build/lib" install-libLTLIBRARIES DESTDIR="$work/stage" >>"$work/build.log" 2>&1
make -C "$build/include" install DESTDIR="$work/stage" >>"$work/build.log" 2>&1
rm -f "$work/stage$stack/lib/libcurl.la"
mkdir -p "$(dirname "$stack")"
mv "$work/stage$stack" "$stack"
echo "  built in $stack" >&2
echo "$stack"
