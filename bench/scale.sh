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
      sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"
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
require() {  # name, value, pattern, what it must be
  if [[ ! $2 =~ $3 ]]; then
    echo "scale.sh: $1 must be $4, not \"$2\"" >&2
    exit 2
  fi
}
require sizes "$sizes" '[0-9]' "a list of numbers of holdings"
for value in $sizes; do
  require "a size" "$value" '^[1-9][0-9]*$' "a whole number of holdings above 0"
  # Four letters give 26^4 distinct codes.
  if ((${#value} > 6 || value > 456976)); then
    echo "scale.sh: a size must be at most 456976 holdings, not $value" >&2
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

bash "$root/tools/setup.sh" tests >&2
if [[ -n ${VY_BINARY:-} ]]; then
  binary=$VY_BINARY
  if [[ ! -x $binary ]]; then
    echo "scale.sh: VY_BINARY names \"$binary\", which is no program" >&2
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

# Two ports for each kind of server, all found at once so that no two are
# the same.
free_ports() {  # count
  python3 -c '
import socket, sys
sockets = [socket.socket() for _ in range(int(sys.argv[1]))]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in sockets))' "$1"
}
declare -A fiat_port=() ticker_port=()
read -r -a ports <<<"$(free_ports $((2 * ${#chosen[@]})))"
for kind in $servers; do
  fiat_port[$kind]=${ports[0]} ticker_port[$kind]=${ports[1]}
  ports=("${ports[@]:2}")
done

# nginx may hold as many connections as this shell may open files, so that
# a client that opens one per lookup meets its own limit before nginx's.
open_files=$(ulimit -Hn)
if [[ $open_files == unlimited ]] || ((open_files > 65600)); then open_files=65600; fi
connections=$((open_files - 64))
answer() {  # text
  if ((delay > 0)); then
    printf "echo_sleep %s; echo '%s';" "$(awk -v d="$delay" 'BEGIN { print d / 1000 }')" "$1"
  else
    printf "return 200 '%s';" "$1"
  fi
}
# nginx ends a connection after keepalive_requests requests (1000 unless
# told), over HTTP/2 with a GOAWAY. Only the rotating server is to do that
# mid-run; the others get a number no run reaches.
requests_per_connection() {  # kind of server
  if [[ $1 == rotating ]]; then echo 50; else echo 10000000; fi
}
# Each request's port, connection number and protocol go to a log, in a
# buffer that nginx writes out when told to reopen it, so that each run's
# connections can be counted.
server() {  # kind of server, port, location, answer
  local protocols=" http2"
  if [[ $1 == http1 ]]; then protocols=""; fi
  cat <<CONF
  server {
    listen 127.0.0.1:$2 ssl$protocols;
    ssl_protocols TLSv1.2 TLSv1.3;
    ssl_certificate $work/server.pem;
    ssl_certificate_key $work/server.key;
    default_type application/json;
    keepalive_requests $(requests_per_connection "$1");
    access_log $work/nginx/access.log scale buffer=256k;
    location $3 { $(answer "$4") }
  }
CONF
}
mkdir -p "$work/nginx"
{
  if ((delay > 0)); then echo "load_module /usr/lib/nginx/modules/ngx_http_echo_module.so;"; fi
  echo "worker_rlimit_nofile $open_files;"
  # Out of worker_connections, nginx closes idle connections and says so,
  # at level warn.
  echo "error_log $work/nginx/warnings.log warn;"
  nginx_config_start "$work/nginx" "$connections"
  # 128 streams a connection is nginx's own default, stated here as it is
  # measured. nginx closes an idle connection after keepalive_timeout.
  echo "  http2_max_concurrent_streams 128;"
  echo "  keepalive_timeout ${time_limit}s;"
  echo "  log_format scale '\$server_port \$connection \$server_protocol';"
  for kind in $servers; do
    server "$kind" "${fiat_port[$kind]}" "= /v3/latest" '{"data":{"GBP":{"code":"GBP","value":0.5}}}'
    server "$kind" "${ticker_port[$kind]}" "~ ^/api/ticker/[A-Z]+/USD\$" '{"ask":1000.5}'
  done
  echo "}"
} >"$work/nginx.conf"
nginx -e "$work/nginx/error.log" -c "$work/nginx.conf" -p "$work/nginx" &
nginx_pid=$!
for kind in $servers; do
  for base in "https://127.0.0.1:${fiat_port[$kind]}/v3/latest" \
    "https://127.0.0.1:${ticker_port[$kind]}/api/ticker/BTC/USD"; do
    for _ in $(seq 100); do
      if curl --silent --fail --cacert "$work/authority.pem" -o /dev/null "$base"; then
        continue 2
      fi
      sleep 0.1
    done
    echo "scale.sh: nginx did not answer at $base; its log is:" >&2
    cat "$work/nginx/error.log" >&2
    exit 1
  done
done

unset http_proxy https_proxy HTTPS_PROXY all_proxy ALL_PROXY
export SSL_CERT_FILE="$work/authority.pem"
export HOME="$work/home"
mkdir -p "$HOME/vy"

mkdir -p "$work/out"
# Also keeps what nginx logged meanwhile at level warn or worse, such as
# running out of worker_connections, which would be nginx's failure, not
# the client's.
measure() {  # kind of client, holdings, total, protocol nginx must log, command...
  local start
  start=$(stat -c %s "$work/nginx/warnings.log")
  python3 "$root/bench/scale_measure.py" "$1" "$2" "$runs" "$time_limit" \
    "${fiat_port[$server_kind]}" "${ticker_port[$server_kind]}" "$nginx_pid" \
    "$work/nginx/access.log" "$3" "$work/out" "$4" -- "${@:5}" >"$work/result" &
  measure_pid=$!
  wait "$measure_pid"
  measure_pid=""
  tail -c +"$((start + 1))" "$work/nginx/warnings.log" >"$work/nginx_trouble"
}

mib() { awk -v k="$1" 'BEGIN { printf "%.1fMiB", k / 1024 }'; }
row() {
  printf '%-8s | %-16s %-10s %-9s %-9s | %-16s %-10s %-9s %-9s | %s\n' "$@"
}
cores=$(nproc)
failures=() notes=()
for server_kind in $servers; do
  fiat_base="https://127.0.0.1:${fiat_port[$server_kind]}"
  ticker_base="https://127.0.0.1:${ticker_port[$server_kind]}"
  export VY_FIAT_API_BASE_URL="$fiat_base" VY_TICKER_API_BASE_URL="$ticker_base"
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
  curl_command=(curl --silent --show-error --fail "$curl_protocol" --parallel --parallel-max 100
    --cacert "$work/authority.pem" --write-out '%{response_code}\n' --config "$work/urls")
  echo
  echo "server $server_kind: nginx on loopback, $described; up to $connections connections," \
    "answers after ${delay} ms; $cores cores; clients may open $(ulimit -n) files"
  row holdings "vy wall" "vy peak" "vy open" "vy made" "curl wall" "curl peak" \
    "curl open" "curl made" vy/curl
  for holdings in $sizes; do
    total=$(python3 "$root/bench/scale_inputs.py" "$holdings" "$fiat_base" "$ticker_base" \
      "$HOME" "$work/urls")
    declare -A figures=()
    for kind in vy curl; do
      echo "scale.sh: $kind, $holdings holdings, server $server_kind..." >&2
      if [[ $kind == vy ]]; then
        measure vy "$holdings" "$total" "$protocol" "$binary"
      else
        measure curl "$holdings" "$total" "$protocol" "${curl_command[@]}"
      fi
      read -r status wall peak fiat_open ticker_open fiat_made ticker_made reason <"$work/result"
      figures[$kind.wall]="${wall}s"
      figures[$kind.peak]=$(mib "$peak")
      figures[$kind.open]="$fiat_open/$ticker_open"
      figures[$kind.made]="$fiat_made/$ticker_made"
      if [[ -s $work/nginx_trouble ]]; then
        lines=$(wc -l <"$work/nginx_trouble") first=$(head -n 1 "$work/nginx_trouble")
        note="nginx, during $kind at $holdings holdings on server $server_kind, logged $lines"
        notes+=("$note line(s) at level warn or worse, the first: $first")
        echo "scale.sh: ${notes[-1]}" >&2
      fi
      if [[ $status != ok ]]; then
        figures[$kind.wall]="FAILED ${wall}s"
        failures+=("$kind at $holdings holdings on server $server_kind, after ${wall}s: $reason")
        echo "scale.sh: $kind FAILED at $holdings holdings on server $server_kind" \
          "after ${wall}s: $reason" >&2
      fi
    done
    ratio=-
    if [[ ${figures[vy.wall]} != FAILED* && ${figures[curl.wall]} != FAILED* ]]; then
      ratio=$(awk -v v="${figures[vy.wall]%s}" -v c="${figures[curl.wall]%s}" \
        'BEGIN { printf "%.2f", v / c }')
    fi
    row "$holdings" "${figures[vy.wall]}" "${figures[vy.peak]}" "${figures[vy.open]}" \
      "${figures[vy.made]}" "${figures[curl.wall]}" "${figures[curl.peak]}" \
      "${figures[curl.open]}" "${figures[curl.made]}" "$ratio"
  done
done
echo
echo "(wall and peak resident memory: medians of $runs runs; open: the most connections open" \
  "at once, fiat/ticker, sampled 5 ms apart in a run of its own; made: the connections that" \
  "carried requests, fiat/ticker, in that run; a failed run shows its own time and memory)"
if ((${#notes[@]} > 0)); then
  echo
  printf 'NOTE: %s\n' "${notes[@]}"
fi
if ((${#failures[@]} > 0)); then
  echo
  printf 'FAILED: %s\n' "${failures[@]}"
  exit 1
fi
