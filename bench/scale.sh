#!/usr/bin/env bash
# Wall time, peak memory and connections of the portfolio report for large
# wallets: 1,000, 10,000 and 100,000 holdings against the two services served
# by nginx on loopback over TLS, answering at once. Side by side with
# `curl --parallel --parallel-max 100` fetching the same addresses through
# the same nginx. Three kinds of server, each with a table of its own:
#
#   http2     HTTP/2 with 128 streams a connection, never ending one mid-run
#   http1     HTTP/1.1 alone (HTTP/2 off), connections kept open; curl is
#             given --http1.1 there
#   rotating  HTTP/2 as http2, but ending each connection after 50 requests
#             with a graceful GOAWAY, as nginx does after 1000 unless told
#
# Each client runs once at each size to count its connections, then three
# times to be timed (medians). Every run must end with the right total
# within the time limit; a run that fails, or gives a wrong total, is
# reported as such and the benchmark goes on to the next size, and ends
# with status 1.
#
#   scale.sh [--sizes "1000 10000 100000"] [--runs 3] [--timeout 300] [--delay 0]
#            [--server "http2 http1 rotating"]
#
# The same settings come from VY_BENCH_SIZES, VY_BENCH_RUNS, VY_BENCH_TIMEOUT
# (seconds a run may take), VY_BENCH_DELAY (ms before each answer) and
# VY_BENCH_SERVERS. VY_BINARY names a vy to measure in place of the one built
# here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/nginx_bench.sh
source "$root/bench/nginx_bench.sh"
sizes=${VY_BENCH_SIZES:-"1000 10000 100000"}
runs=${VY_BENCH_RUNS:-3}
time_limit=${VY_BENCH_TIMEOUT:-300}
delay=${VY_BENCH_DELAY:-0}
servers=${VY_BENCH_SERVERS:-"http2 http1 rotating"}
while (($# > 0)); do
  case $1 in
    --sizes) sizes=${2:-} ;;
    --runs) runs=${2:-} ;;
    --timeout) time_limit=${2:-} ;;
    --delay) delay=${2:-} ;;
    --server) servers=${2:-} ;;
    -h | --help)
      print_help
      exit 0
      ;;
    *)
      echo "scale.sh: unknown argument \"$1\" (see --help)" >&2
      exit 2
      ;;
  esac
  shift 2 || {
    echo "scale.sh: $1 needs a value" >&2
    exit 2
  }
done
sizes=${sizes//,/ }
servers=${servers//,/ }
require sizes "$sizes" '[0-9]' "a list of numbers of holdings"
for value in $sizes; do
  require "a size" "$value" '^[1-9][0-9]*$' "a whole number of holdings above 0"
  if ((${#value} > 6 || value > largest_wallet)); then
    echo "scale.sh: a size must be at most $largest_wallet holdings, not $value" >&2
    exit 2
  fi
done
require "the number of runs" "$runs" '^[1-9][0-9]*$' "a whole number above 0"
require "the time limit" "$time_limit" '^[1-9][0-9]*$' "a whole number of seconds above 0"
require "the delay" "$delay" '^[0-9]+$' "a whole number of ms"
require servers "$servers" '[^[:space:]]' "a list of kinds of server (http2, http1, rotating)"
declare -A chosen=()
for kind in $servers; do
  require "a kind of server" "$kind" '^(http2|http1|rotating)$' "http2, http1 or rotating"
  if [[ -n ${chosen[$kind]:-} ]]; then
    echo "scale.sh: the server \"$kind\" is named twice" >&2
    exit 2
  fi
  chosen[$kind]=1
done

find_binary
make_work
# shellcheck disable=SC2086  # one key for each kind of server
find_ports $servers

# nginx may hold as many connections as this shell may open files, so that
# a client that opens one per lookup meets its own limit before nginx's.
open_files=$(ulimit -Hn)
if [[ $open_files == unlimited ]] || ((open_files > 65600)); then open_files=65600; fi
connections=$((open_files - 64))
# Only the rotating server is to end connections mid-run, after fewer
# requests than nginx's 1000; the others get a number no run reaches.
requests_per_connection() {  # kind of server
  if [[ $1 == rotating ]]; then echo 50; else echo 10000000; fi
}
{
  echo "worker_rlimit_nofile $open_files;"
  config_start "$connections" "$delay"
  # 128 streams a connection is nginx's own default, stated here as it is
  # measured.
  echo "  http2_max_concurrent_streams 128;"
  for kind in $servers; do
    listen_options=" http2"
    if [[ $kind == http1 ]]; then listen_options=""; fi
    service_servers "$kind" "$listen_options" "$(requests_per_connection "$kind")" "$delay"
  done
  echo "}"
} >"$work/nginx.conf"
# shellcheck disable=SC2086
start_nginx $servers

row() {
  printf '%-8s | %-16s %-10s %-9s %-9s | %-16s %-10s %-9s %-9s | %s\n' "$@"
}
cores=$(nproc)
for server_kind in $servers; do
  case $server_kind in
    http2)
      protocol=HTTP/2.0 curl_protocol=--http2
      described="TLS and HTTP/2, 128 streams a connection, no connection ended mid-run"
      ;;
    http1)
      protocol=HTTP/1.1 curl_protocol=--http1.1
      described="TLS and HTTP/1.1 alone (HTTP/2 off), connections kept open, curl given --http1.1"
      ;;
    rotating)
      protocol=HTTP/2.0 curl_protocol=--http2
      described="TLS and HTTP/2, 128 streams a connection, each connection ended by a GOAWAY"
      described+=" after $(requests_per_connection rotating) requests"
      ;;
  esac
  echo
  echo "server $server_kind: nginx on loopback, $described; up to $connections connections," \
    "answers after ${delay} ms; $cores cores; clients may open $(ulimit -n) files"
  row holdings "vy wall" "vy peak" "vy open" "vy made" "curl wall" "curl peak" \
    "curl open" "curl made" vy/curl
  for holdings in $sizes; do
    run_clients "$holdings" "$server_kind" "$protocol" "server $server_kind" \
      "$curl_protocol" --parallel --parallel-max 100
    row "$holdings" "${figures[vy.wall]}" "${figures[vy.peak]}" "${figures[vy.open]}" \
      "${figures[vy.made]}" "${figures[curl.wall]}" "${figures[curl.peak]}" \
      "${figures[curl.open]}" "${figures[curl.made]}" "${figures[ratio]}"
  done
done
echo
echo "(wall and peak resident memory: medians of $runs runs; open: the most connections open" \
  "at once, fiat/ticker, sampled 5 ms apart in a run of its own; made: the connections that" \
  "carried requests, fiat/ticker, in that run; a failed run shows its own time and memory)"
end_with_notes_and_failures
