#!/usr/bin/env bash
# Installs the given Debian packages that are not installed yet; prints
# nothing when all are there.
#
#   install-packages.sh <package>...
set -euo pipefail

missing=()
for package in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi

# Another apt may hold apt's locks for a while: a fresh machine's
# unattended upgrades, or a second set-up started beside this one. Both
# steps wait for it, up to ten minutes, rather than fail. apt-get waits for
# dpkg's lock when told to, but not for the lock of its lists.
lock_patience=600
update_lists() {
  local errors waited=0
  errors=$(mktemp)
  until $sudo apt-get update -qq 2>"$errors"; do
    if ((waited >= lock_patience)) || ! grep -q 'Could not get lock' "$errors"; then
      cat "$errors" >&2
      rm -f "$errors"
      return 1
    fi
    sleep 5
    waited=$((waited + 5))
  done
  cat "$errors" >&2
  rm -f "$errors"
}

if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  update_lists
  # The packages downloaded for this install are deleted once it is done,
  # as apt itself does; apt-get would keep them in its cache.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout="$lock_patience" -o APT::Keep-Downloaded-Packages=false "${missing[@]}"
fi
