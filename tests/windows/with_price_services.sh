#!/usr/bin/env bash
# Runs a command with the HTTPS double of both price services
# (tests/doubles/price_services.py) serving beside it, for the Windows
# test programs under Wine: a Windows program there cannot start a Linux
# one and wait for it, so the double is started here, with fresh
# certificates and its files in a directory of its own, and is stopped
# when the command ends. The command finds the double through two
# variables: VY_TEST_PRICE_SERVICES_DIRECTORY, the directory in Windows
# form (Wine shows the machine's root as drive Z:), and
# VY_TEST_PRICE_SERVICES_PORT; and VY_TEST_CLOSED_PORT names a loopback
# port on which nothing listens. The command's exit status is this script's.
#
#   with_price_services.sh <command> [arguments...]
set -uo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vy-prices-XXXXXX")
input=""
cleanup() {
  # The double reads its standard input until it ends, then stops itself.
  if [[ -n $input ]]; then
    exec {input}>&-
    wait "$double" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

if ! bash "$source/tests/doubles/make_certificates.sh" "$work"; then
  echo "making the double's certificates failed" >&2
  exit 1
fi
exec {input}> >(exec python3 "$source/tests/doubles/price_services.py" "$work" \
  >"$work/port" 2>"$work/double.err")
double=$!
for _ in $(seq 100); do
  [[ $(cat "$work/port" 2>/dev/null) == *[0-9] ]] && break
  sleep 0.1
done
port=$(head -1 "$work/port")
if [[ -z $port ]]; then
  echo "the price services double did not start: $(cat "$work/double.err")" >&2
  exit 1
fi

windows_directory=Z:${work//\//\\}
# Bound, then let go.
closed_port=$(python3 -c \
  'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# In the background, so that a stop asked of this script (CTest's time
# limit) reaches the command and the double is still stopped.
VY_TEST_PRICE_SERVICES_DIRECTORY=$windows_directory VY_TEST_PRICE_SERVICES_PORT=$port \
  VY_TEST_CLOSED_PORT=$closed_port "$@" &
command=$!
trap 'kill -TERM "$command" 2>/dev/null; wait "$command"; exit 143' TERM INT
wait "$command"
exit $?
