#!/usr/bin/env bash
# Wall time, peak memory and connections of the portfolio report for 100 and
# 500 holdings against the two services served by nginx on loopback over TLS
# and HTTP/1.1 alone (HTTP/2 off), every answer, the rate's and each
# ticker's, after 200 ms, then after 500 ms (the echo module's echo_sleep).
# A connection then carries one request at a time, so what sets the time is
# how many connections a client keeps busy. Side by side with
# `curl --parallel --parallel-max 250 --http1.1` fetching the same addresses,
# the rate's among them, through the same nginx.
#
# Each client runs once at each size and delay to count its connections,
# then three times to be timed (medians), by bench/scale_measure.py. Every
# run must end with the right total within the time limit; a run that fails,
# or gives a wrong total, is reported as such, the benchmark goes on, and
# ends with status 1.
#
#   http1.sh [--holdings "100 500"] [--delays "200 500"] [--runs 3] [--timeout 300]
#
# The same settings come from VY_BENCH_HOLDINGS, VY_BENCH_DELAYS (ms before
# each answer), VY_BENCH_RUNS and VY_BENCH_TIMEOUT (seconds a run may take).
# VY_BINARY names a vy to measure in place of the one built here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/nginx_bench.sh
source "$root/bench/nginx_bench.sh"
holdings_counts=${VY_BENCH_HOLDINGS:-"100 500"}
delays=${VY_BENCH_DELAYS:-"200 500"}
runs=${VY_BENCH_RUNS:-3}
time_limit=${VY_BENCH_TIMEOUT:-300}
while (($# > 0)); do
  case $1 in
    --holdings) holdings_counts=${2:-} ;;
    --delays) delays=${2:-} ;;
    --runs) runs=${2:-} ;;
    --timeout) time_limit=${2:-} ;;
    -h | --help)
      print_help
      exit 0
      ;;
    *)
      echo "http1.sh: unknown argument \"$1\" (see --help)" >&2
      exit 2
      ;;
  esac
  shift 2 || {
    echo "http1.sh: $1 needs a value" >&2
    exit 2
  }
done
holdings_counts=${holdings_counts//,/ }
delays=${delays//,/ }
require holdings "$holdings_counts" '[0-9]' "a list of numbers of holdings"
for value in $holdings_counts; do
  require "a number of holdings" "$value" '^[1-9][0-9]*$' "a whole number above 0"
  if ((${#value} > 6 || value > largest_wallet)); then
    echo "http1.sh: a number of holdings must be at most $largest_wallet, not $value" >&2
    exit 2
  fi
done
require delays "$delays" '[0-9]' "a list of delays in ms"
declare -A named=()
for value in $delays; do
  # A server that answers at once is scale.sh's (--server http1).
  require "a delay" "$value" '^[1-9][0-9]*$' "a whole number of ms above 0"
  if [[ -n ${named[$value]:-} ]]; then
    echo "http1.sh: the delay $value is named twice" >&2
    exit 2
  fi
  named[$value]=1
done
require "the number of runs" "$runs" '^[1-9][0-9]*$' "a whole number above 0"
require "the time limit" "$time_limit" '^[1-9][0-9]*$' "a whole number of seconds above 0"

find_binary
make_work
# shellcheck disable=SC2086  # one key for each delay
find_ports $delays

# No http2 on the listen line: nginx then speaks HTTP/1.1 alone, and says
# so in ALPN. keepalive_requests is set past what any run sends, so that no
# client has to connect again mid-run.
{
  # shellcheck disable=SC2086
  config_start 4096 $delays
  for delay in $delays; do
    service_servers "$delay" "" 10000000 "$delay"
  done
  echo "}"
} >"$work/nginx.conf"
# shellcheck disable=SC2086
start_nginx $delays

row() {
  printf '%-6s %-8s | %-15s %-7s %-9s %-8s %-8s | %-15s %-7s %-9s %-8s %-8s | %s\n' "$@"
}
echo
echo "nginx on loopback, TLS and HTTP/1.1 alone (HTTP/2 off), connections kept open, the rate" \
  "and every ticker answered after the delay; curl --parallel --parallel-max 250 --http1.1;" \
  "$(nproc) cores"
row delay holdings "vy wall" "×delay" "vy peak" "vy open" "vy made" "curl wall" "×delay" \
  "curl peak" "curl open" "curl made" vy/curl
for delay in $delays; do
  for holdings in $holdings_counts; do
    run_clients "$holdings" "$delay" HTTP/1.1 "answers after $delay ms" \
      --http1.1 --parallel --parallel-max 250
    for kind in vy curl; do
      figures[$kind.delays]=$(awk -v w="${figures[$kind.seconds]}" -v d="$delay" \
        'BEGIN { printf "%.2f", w * 1000 / d }')
    done
    row "${delay}ms" "$holdings" "${figures[vy.wall]}" "${figures[vy.delays]}" \
      "${figures[vy.peak]}" "${figures[vy.open]}" "${figures[vy.made]}" "${figures[curl.wall]}" \
      "${figures[curl.delays]}" "${figures[curl.peak]}" "${figures[curl.open]}" \
      "${figures[curl.made]}" "${figures[ratio]}"
  done
done
echo "(wall and peak resident memory: medians of $runs runs; ×delay: the wall time in delays," \
  "so about how many answers each busy connection waited for in turn; open: the most" \
  "connections open at once, fiat/ticker, sampled 5 ms apart in a run of its own; made: the" \
  "connections that carried requests, fiat/ticker, in that run; a failed run shows its own time" \
  "and memory)"
end_with_notes_and_failures
