#!/usr/bin/env bash
# Installs what building and testing vy needs, when it is missing, from
# Debian's packages. Safe to run again: it installs nothing that is there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config    # the tool chain
  libgtest-dev libgmock-dev            # unit tests
  libcurl4-openssl-dev                 # the price sources' HTTPS client
  clang libclang-rt-dev                # fuzzers and sanitizers
  openssl python3 tinyproxy faketime  # test doubles of the price services, fixed clocks
  hyperfine curl nginx-light           # benchmarks
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
