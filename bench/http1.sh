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
      sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"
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
require() {  # name, value, pattern, what it must be
  if [[ ! $2 =~ $3 ]]; then
    echo "http1.sh: $1 must be $4, not \"$2\"" >&2
    exit 2
  fi
}
require holdings "$holdings_counts" '[0-9]' "a list of numbers of holdings"
for value in $holdings_counts; do
  require "a number of holdings" "$value" '^[1-9][0-9]*$' "a whole number above 0"
  # Four letters give 26^4 distinct codes.
  if ((${#value} > 6 || value > 456976)); then
    echo "http1.sh: a number of holdings must be at most 456976, not $value" >&2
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

bash "$root/tools/setup.sh" tests >&2
if [[ -n ${VY_BINARY:-} ]]; then
  binary=$VY_BINARY
  if [[ ! -x $binary ]]; then
    echo "http1.sh: VY_BINARY names \"$binary\", which is no program" >&2
    exit 2
  fi
else
  binary=$(bash "$root/tools/build.sh")
fi
# shellcheck source=tests/doubles/nginx_config.sh
source "$root/tests/doubles/nginx_config.sh"

work=$(mktemp -d)
nginx_pid=""
measure_pid=""
cleanup() {
  local pid
  for pid in $measure_pid $nginx_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bash "$root/tests/doubles/make_certificates.sh" "$work"

# Two ports for each delay, all found at once so that no two are the same.
free_ports() {  # count
  python3 -c '
import socket, sys
sockets = [socket.socket() for _ in range(int(sys.argv[1]))]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in sockets))' "$1"
}
declare -A fiat_port=() ticker_port=()
read -r -a ports <<<"$(free_ports $((2 * ${#named[@]})))"
for delay in $delays; do
  fiat_port[$delay]=${ports[0]} ticker_port[$delay]=${ports[1]}
  ports=("${ports[@]:2}")
done

seconds() { awk -v d="$1" 'BEGIN { print d / 1000 }'; }
# No http2 on the listen line: nginx then speaks HTTP/1.1 alone, and says
# so in ALPN. Each request's port, connection number and protocol go to a
# log, in a buffer that nginx writes out when told to reopen it, so that
# each run's connections can be counted. keepalive_requests is set past
# what any run sends, so that no client has to connect again mid-run.
server() {  # port, location, delay in ms, answer
  cat <<CONF
  server {
    listen 127.0.0.1:$1 ssl;
    ssl_protocols TLSv1.2 TLSv1.3;
    ssl_certificate $work/server.pem;
    ssl_certificate_key $work/server.key;
    default_type application/json;
    keepalive_requests 10000000;
    access_log $work/nginx/access.log scale buffer=256k;
    location $2 {
      echo_sleep $(seconds "$3");
      echo '$4';
    }
  }
CONF
}
mkdir -p "$work/nginx"
{
  echo "load_module /usr/lib/nginx/modules/ngx_http_echo_module.so;"
  # Out of worker_connections, nginx closes idle connections and says so,
  # at level warn.
  echo "error_log $work/nginx/warnings.log warn;"
  nginx_config_start "$work/nginx" 4096
  echo "  keepalive_timeout ${time_limit}s;"
  echo "  log_format scale '\$server_port \$connection \$server_protocol';"
  for delay in $delays; do
    server "${fiat_port[$delay]}" "= /v3/latest" "$delay" '{"data":{"GBP":{"code":"GBP","value":0.5}}}'
    server "${ticker_port[$delay]}" "~ ^/api/ticker/[A-Z]+/USD\$" "$delay" '{"ask":1000.5}'
  done
  echo "}"
} >"$work/nginx.conf"
nginx -e "$work/nginx/error.log" -c "$work/nginx.conf" -p "$work/nginx" &
nginx_pid=$!
for delay in $delays; do
  for base in "https://127.0.0.1:${fiat_port[$delay]}/v3/latest" \
    "https://127.0.0.1:${ticker_port[$delay]}/api/ticker/BTC/USD"; do
    for _ in $(seq 100); do
      if curl --silent --fail --cacert "$work/authority.pem" -o /dev/null "$base"; then
        continue 2
      fi
      sleep 0.1
    done
    echo "http1.sh: nginx did not answer at $base; its log is:" >&2
    cat "$work/nginx/error.log" >&2
    exit 1
  done
done

unset http_proxy https_proxy HTTPS_PROXY all_proxy ALL_PROXY
export SSL_CERT_FILE="$work/authority.pem"
export HOME="$work/home"
mkdir -p "$HOME/vy"

mkdir -p "$work/out"
# Also keeps what nginx logged meanwhile at level warn or worse, which
# would be nginx's failure, not the client's.
measure() {  # kind of client, holdings, total, command...
  local start
  start=$(stat -c %s "$work/nginx/warnings.log")
  python3 "$root/bench/scale_measure.py" "$1" "$2" "$runs" "$time_limit" \
    "${fiat_port[$delay]}" "${ticker_port[$delay]}" "$nginx_pid" "$work/nginx/access.log" \
    "$3" "$work/out" HTTP/1.1 -- "${@:4}" >"$work/result" &
  measure_pid=$!
  wait "$measure_pid"
  measure_pid=""
  tail -c +"$((start + 1))" "$work/nginx/warnings.log" >"$work/nginx_trouble"
}
curl_command=(curl --silent --show-error --fail --http1.1 --parallel --parallel-max 250
  --cacert "$work/authority.pem" --write-out '%{response_code}\n' --config "$work/urls")

mib() { awk -v k="$1" 'BEGIN { printf "%.1fMiB", k / 1024 }'; }
row() {
  printf '%-6s %-8s | %-15s %-7s %-9s %-8s %-8s | %-15s %-7s %-9s %-8s %-8s | %s\n' "$@"
}
echo
echo "nginx on loopback, TLS and HTTP/1.1 alone (HTTP/2 off), connections kept open, the rate" \
  "and every ticker answered after the delay; curl --parallel --parallel-max 250 --http1.1;" \
  "$(nproc) cores"
row delay holdings "vy wall" "×delay" "vy peak" "vy open" "vy made" "curl wall" "×delay" \
  "curl peak" "curl open" "curl made" vy/curl
failures=() notes=()
for delay in $delays; do
  fiat_base="https://127.0.0.1:${fiat_port[$delay]}"
  ticker_base="https://127.0.0.1:${ticker_port[$delay]}"
  export VY_FIAT_API_BASE_URL="$fiat_base" VY_TICKER_API_BASE_URL="$ticker_base"
  for holdings in $holdings_counts; do
    total=$(python3 "$root/bench/scale_inputs.py" "$holdings" "$fiat_base" "$ticker_base" \
      "$HOME" "$work/urls")
    declare -A figures=()
    for kind in vy curl; do
      echo "http1.sh: $kind, $holdings holdings, answers after $delay ms..." >&2
      if [[ $kind == vy ]]; then
        measure vy "$holdings" "$total" "$binary"
      else
        measure curl "$holdings" "$total" "${curl_command[@]}"
      fi
      read -r status wall peak fiat_open ticker_open fiat_made ticker_made reason <"$work/result"
      figures[$kind.wall]="${wall}s"
      figures[$kind.delays]=$(awk -v w="$wall" -v d="$delay" 'BEGIN { printf "%.2f", w * 1000 / d }')
      figures[$kind.peak]=$(mib "$peak")
      figures[$kind.open]="$fiat_open/$ticker_open"
      figures[$kind.made]="$fiat_made/$ticker_made"
      if [[ -s $work/nginx_trouble ]]; then
        lines=$(wc -l <"$work/nginx_trouble") first=$(head -n 1 "$work/nginx_trouble")
        note="nginx, during $kind at $holdings holdings after $delay ms, logged $lines line(s)"
        notes+=("$note at level warn or worse, the first: $first")
        echo "http1.sh: ${notes[-1]}" >&2
      fi
      if [[ $status != ok ]]; then
        figures[$kind.wall]="FAILED ${wall}s"
        failures+=("$kind at $holdings holdings, answers after $delay ms, after ${wall}s: $reason")
        echo "http1.sh: $kind FAILED at $holdings holdings, answers after $delay ms," \
          "after ${wall}s: $reason" >&2
      fi
    done
    ratio=-
    if [[ ${figures[vy.wall]} != FAILED* && ${figures[curl.wall]} != FAILED* ]]; then
      ratio=$(awk -v v="${figures[vy.wall]%s}" -v c="${figures[curl.wall]%s}" \
        'BEGIN { printf "%.2f", v / c }')
    fi
    row "${delay}ms" "$holdings" "${figures[vy.wall]}" "${figures[vy.delays]}" \
      "${figures[vy.peak]}" "${figures[vy.open]}" "${figures[vy.made]}" "${figures[curl.wall]}" \
      "${figures[curl.delays]}" "${figures[curl.peak]}" "${figures[curl.open]}" \
      "${figures[curl.made]}" "$ratio"
  done
done
echo "(wall and peak resident memory: medians of $runs runs; ×delay: the wall time in delays," \
  "so about how many answers each busy connection waited for in turn; open: the most" \
  "connections open at once, fiat/ticker, sampled 5 ms apart in a run of its own; made: the" \
  "connections that carried requests, fiat/ticker, in that run; a failed run shows its own time" \
  "and memory)"
if ((${#notes[@]} > 0)); then
  echo
  printf 'NOTE: %s\n' "${notes[@]}"
fi
if ((${#failures[@]} > 0)); then
  echo
  printf 'FAILED: %s\n' "${failures[@]}"
  exit 1
fi
