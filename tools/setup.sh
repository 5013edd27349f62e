#!/usr/bin/env bash
# Installs what building and testing vy needs, when it is missing, from
# Debian's packages. Safe to run again: it installs nothing that is there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config        # the tool chain
  libgtest-dev libgmock-dev                # unit tests
  libcurl4-openssl-dev                     # the price sources' HTTPS client
  clang libclang-rt-dev                    # fuzzers and sanitizers
  openssl python3 tinyproxy libfaketime    # test doubles of the price services, a fixed clock
  locales                                  # a decimal-comma locale for the locale tests
  hyperfine curl nginx-light               # benchmarks
  mandoc groff-base man-db                 # linting and reading the manual page
  zsh fish                                 # trying the shell completions
  dpkg-dev file                            # the Debian package
  g++-mingw-w64-x86-64-posix googletest    # the Windows build, and its tests' googletest
  wine64                                   # running the Windows tests here
)

bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"

# The tests that prove number texts ignore the locale need one whose
# decimal point is a comma; Debian ships only C and POSIX ready-made.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  echo "Generating the locale de_DE.UTF-8"
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
