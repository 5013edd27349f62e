#!/usr/bin/env bash
# Installs what is missing, from Debian's packages, for one purpose. Safe to
# run again: it installs nothing that is there.
#
#   setup.sh            building and running vy (tools/run.sh)
#   setup.sh release    that, and making the release artifacts (tools/release.sh)
#   setup.sh tests      all of the above, and running every test (tools/test.sh)
set -euo pipefail
purpose=${1:-build}

build=(
  g++ cmake ninja-build                    # the tool chain
  libcurl4-openssl-dev ca-certificates     # the HTTPS client, and the authorities it trusts
)
release=(
  git                                      # the source archive, and the commit's time
  dpkg-dev file                            # the Debian package and its dependencies
  g++-mingw-w64-x86-64-posix               # vy.exe
  zip wixl msitools python3 libfaketime    # the Windows zip and installer (wixl's clock stopped)
)
tests=(
  libgtest-dev libgmock-dev googletest     # unit tests, here and for Windows
  clang libclang-rt-dev                    # fuzzers and sanitizers
  clang-format                             # the format check (tools/check-format.sh)
  openssl python3 tinyproxy libfaketime    # test doubles of the price services, a fixed clock
  locales                                  # a decimal-comma locale for the locale tests
  hyperfine curl nginx-light               # benchmarks, and the services behind a delay line
  iproute2                                 # network namespaces for that line
  mandoc groff-base man-db                 # linting and reading the manual page
  zsh fish                                 # trying the shell completions
  wine64 unzip                             # running vy.exe and its tests, and the Windows packages
  lintian                                  # checking the Debian package
)

case $purpose in
  build) packages=("${build[@]}") ;;
  release) packages=("${build[@]}" "${release[@]}") ;;
  tests) packages=("${build[@]}" "${release[@]}" "${tests[@]}") ;;
  *)
    echo "usage: setup.sh [release|tests]" >&2
    exit 2
    ;;
esac
bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"

# The tests that prove number texts ignore the locale need one whose
# decimal point is a comma; Debian ships only C and POSIX ready-made.
if [[ $purpose == tests ]] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  echo "Generating the locale de_DE.UTF-8"
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
