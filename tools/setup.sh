#!/usr/bin/env bash
# Installs what is missing, from Debian's packages, for one purpose. Safe to
# run again: it installs nothing that is there.
#
#   setup.sh            building and running vy (tools/run.sh)
#   setup.sh arm64      that, and building vy for 64-bit ARM (tools/build-arm64.sh)
#   setup.sh release    those, and making the release artifacts (tools/release.sh)
#   setup.sh verify     that, and checking a release's signatures (tools/verify-release.sh)
#   setup.sh tests      all of the above, and running every test (tools/test.sh)
set -euo pipefail
purpose=${1:-build}

build=(
  g++ cmake ninja-build                    # the tool chain
  libcurl4-openssl-dev ca-certificates     # the HTTPS client, and the authorities it trusts
)
# The arm64 libraries come from Debian's arm64 packages, installed beside
# this machine's own (multiarch). A library installed for both must have
# the same version in both, so apt may upgrade some of this machine's.
# vy opens libcurl when a report runs and never links it, so arm64 needs
# only the library; its declarations, the same for every processor, come
# from this machine's development package (see CMakeLists.txt). Debian 13
# could not install the arm64 development package beside this one anyway,
# and names the library libcurl4t64 there, after its 64-bit time change.
curl_library=libcurl4t64
if [[ $(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release) == bookworm ]]; then
  curl_library=libcurl4
fi
arm64=(
  g++-aarch64-linux-gnu qemu-user-static   # the cross tool chain, and running what it makes here
  libc6:arm64 libstdc++6:arm64             # what vy for arm64 runs on
  "$curl_library:arm64"                    # the HTTPS client it opens
)
release=(
  git                                      # the source archive, and the commit's time
  dpkg-dev file                            # the Debian package and its dependencies
  # The tarballs' static vy: Debian's static libraries of its HTTPS stack,
  # and the tools that build libcurl from Debian's source of it.
  # (Debian 13's OpenSSL needs zstd; Debian 12's does not, and links none of it.)
  libssl-dev libnghttp2-dev zlib1g-dev libc-ares-dev libzstd-dev pkgconf
  libssl-dev:arm64 libnghttp2-dev:arm64 zlib1g-dev:arm64 libc-ares-dev:arm64 libzstd-dev:arm64
  pkgconf:arm64
  g++-mingw-w64-x86-64-posix               # vy.exe
  zip wixl msitools python3 libfaketime    # the Windows zip and installer (wixl's clock stopped)
  # Signing and checking a release, and making its keys (tools/release-keys.sh).
  gpg gpgv gpg-agent minisign osslsigncode openssl
  apt-utils xz-utils                       # the signed apt repository, made with the release keys
)
verify=(
  gpgv minisign                            # the signatures of SHA256SUMS and of the apt repository
  unzip                                    # the signed vy.exe in a release's zip, for its rebuild
)
tests=(
  libgtest-dev libgmock-dev googletest     # unit tests, here and for Windows
  clang libclang-rt-dev                    # fuzzers and sanitizers
  clang-format                             # the format check (tools/check-format.sh)
  openssl python3 tinyproxy libfaketime    # test doubles of the price services, a fixed clock
  python3-h2                               # a double that resets HTTP/2 streams itself
  locales                                  # a decimal-comma locale for the locale tests
  hyperfine curl nginx-light               # benchmarks, and the services behind a delay line
  iproute2                                 # network namespaces for that line
  strace                                   # the system calls that make a save durable
  mandoc groff-base man-db                 # linting and reading the manual page
  zsh fish                                 # trying the shell completions
  wine64 unzip                             # running vy.exe and its tests, and the Windows packages
  lintian                                  # checking the Debian package
  debootstrap                              # Debian 11 and 12 roots: the static vy, the apt repository
  libfaketime:arm64                        # a fixed clock for vy for arm64
  gpg gpg-agent                            # keys of its own to sign a release with
  python3-jsonschema python3-license-expression  # validating the SBOMs (tests/sbom/check_sbom.py)
)

case $purpose in
  build) packages=("${build[@]}") ;;
  arm64) packages=("${build[@]}" "${arm64[@]}") ;;
  release) packages=("${build[@]}" "${arm64[@]}" "${release[@]}") ;;
  verify) packages=("${build[@]}" "${arm64[@]}" "${release[@]}" "${verify[@]}") ;;
  tests) packages=("${build[@]}" "${arm64[@]}" "${release[@]}" "${verify[@]}" "${tests[@]}") ;;
  *)
    echo "usage: setup.sh [arm64|release|verify|tests]" >&2
    exit 2
    ;;
esac

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi

if [[ $purpose != build ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "Adding Debian's arm64 packages beside this machine's"
  $sudo dpkg --add-architecture arm64
fi
bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"

# The tests start arm64 programs as any other: the kernel hands them to
# qemu, through binfmt_misc. GoogleTest's death tests need that, since
# they start the test program again. The registration is the one that
# Debian's package ships; its F flag has the kernel open qemu when the
# entry is registered, so it holds in chroots and namespaces too.
binfmt=/proc/sys/fs/binfmt_misc
if [[ $purpose == tests ]]; then
  # Mounted or not, the kernel keeps one table, which may have the entry.
  if [[ ! -e $binfmt/register ]]; then
    $sudo mount -t binfmt_misc binfmt_misc "$binfmt"
  fi
  if [[ ! -e $binfmt/qemu-aarch64 ]]; then
    echo "Registering qemu for arm64 programs with binfmt_misc"
    $sudo tee "$binfmt/register" </usr/lib/binfmt.d/qemu-aarch64.conf >/dev/null
  fi
fi

# The tests that prove number texts ignore the locale need one whose
# decimal point is a comma; Debian ships only C and POSIX ready-made.
if [[ $purpose == tests ]] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  echo "Generating the locale de_DE.UTF-8"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
