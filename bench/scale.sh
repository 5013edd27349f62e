#!/usr/bin/env bash
# Wall time, peak memory and connections of the portfolio report for large
# wallets: 1,000, 10,000 and 100,000 holdings against the two services served
# by nginx on loopback, over TLS and HTTP/2 with 128 streams a connection,
# answering at once. Side by side with `curl --parallel --parallel-max 100`
# fetching the same addresses through the same nginx.
#
# Each client runs once at each size to count its connections, then three
# times to be timed (medians). Every run must end with the right total
# within the time limit; a run that fails, or gives a wrong total, is
# reported as such and the benchmark goes on to the next size, and ends
# with status 1.
#
#   scale.sh [--sizes "1000 10000 100000"] [--runs 3] [--timeout 300] [--delay 0]
#
# The same settings come from VY_BENCH_SIZES, VY_BENCH_RUNS, VY_BENCH_TIMEOUT
# (seconds a run may take) and VY_BENCH_DELAY (ms before each answer).
# VY_BINARY names a vy to measure in place of the one built here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sizes=${VY_BENCH_SIZES:-"1000 10000 100000"}
runs=${VY_BENCH_RUNS:-3}
time_limit=${VY_BENCH_TIMEOUT:-300}
delay=${VY_BENCH_DELAY:-0}
while (($# > 0)); do
  case $1 in
    --sizes) sizes=${2:-} ;;
    --runs) runs=${2:-} ;;
    --timeout) time_limit=${2:-} ;;
    --delay) delay=${2:-} ;;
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

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
fiat_port=$(free_port)
ticker_port=$(free_port)
fiat_base="https://127.0.0.1:$fiat_port"
ticker_base="https://127.0.0.1:$ticker_port"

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
# Each request's port, connection number and protocol go to a log, in a
# buffer that nginx writes out when told to reopen it, so that each run's
# connections can be counted.
server() {  # port, location, answer
  cat <<CONF
  server {
    listen 127.0.0.1:$1 ssl http2;
    ssl_protocols TLSv1.2 TLSv1.3;
    ssl_certificate $work/server.pem;
    ssl_certificate_key $work/server.key;
    default_type application/json;
    access_log $work/nginx/access.log scale buffer=256k;
    location $2 { $(answer "$3") }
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
  # measured. nginx closes a connection after keepalive_requests requests
  # (1000 unless told), which would make every client connect again mid-run,
  # and an idle one after keepalive_timeout.
  echo "  http2_max_concurrent_streams 128;"
  echo "  keepalive_requests 10000000;"
  echo "  keepalive_timeout ${time_limit}s;"
  echo "  log_format scale '\$server_port \$connection \$server_protocol';"
  server "$fiat_port" "= /v3/latest" '{"data":{"GBP":{"code":"GBP","value":0.5}}}'
  server "$ticker_port" "~ ^/api/ticker/[A-Z]+/USD\$" '{"ask":1000.5}'
  echo "}"
} >"$work/nginx.conf"
nginx -e "$work/nginx/error.log" -c "$work/nginx.conf" -p "$work/nginx" &
nginx_pid=$!
for base in "$fiat_base/v3/latest" "$ticker_base/api/ticker/BTC/USD"; do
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

unset http_proxy https_proxy HTTPS_PROXY all_proxy ALL_PROXY
export SSL_CERT_FILE="$work/authority.pem"
export HOME="$work/home"
export VY_FIAT_API_BASE_URL="$fiat_base" VY_TICKER_API_BASE_URL="$ticker_base"
mkdir -p "$HOME/vy"

mkdir -p "$work/out"
# Also keeps what nginx logged meanwhile at level warn or worse, such as
# running out of worker_connections, which would be nginx's failure, not
# the client's.
measure() {  # kind, holdings, total, command...
  local start
  start=$(stat -c %s "$work/nginx/warnings.log")
  python3 "$root/bench/scale_measure.py" "$1" "$2" "$runs" "$time_limit" "$fiat_port" \
    "$ticker_port" "$nginx_pid" "$work/nginx/access.log" "$3" "$work/out" -- "${@:4}" >"$work/result" &
  measure_pid=$!
  wait "$measure_pid"
  measure_pid=""
  tail -c +"$((start + 1))" "$work/nginx/warnings.log" >"$work/nginx_trouble"
}
curl_command=(curl --silent --show-error --fail --http2 --parallel --parallel-max 100
  --cacert "$work/authority.pem" --write-out '%{response_code}\n' --config "$work/urls")

mib() { awk -v k="$1" 'BEGIN { printf "%.1fMiB", k / 1024 }'; }
row() {
  printf '%-8s | %-16s %-10s %-9s %-9s | %-16s %-10s %-9s %-9s | %s\n' "$@"
}
cores=$(nproc)
echo
echo "nginx on loopback, TLS and HTTP/2, 128 streams and up to $connections connections," \
  "answers after ${delay} ms; $cores cores; clients may open $(ulimit -n) files"
row holdings "vy wall" "vy peak" "vy open" "vy made" "curl wall" "curl peak" \
  "curl open" "curl made" vy/curl
failures=() notes=()
for holdings in $sizes; do
  total=$(python3 "$root/bench/scale_inputs.py" "$holdings" "$fiat_base" "$ticker_base" "$HOME" \
    "$work/urls")
  declare -A figures=()
  for kind in vy curl; do
    echo "scale.sh: $kind, $holdings holdings..." >&2
    if [[ $kind == vy ]]; then
      measure vy "$holdings" "$total" "$binary"
    else
      measure curl "$holdings" "$total" "${curl_command[@]}"
    fi
    read -r status wall peak fiat_open ticker_open fiat_made ticker_made reason <"$work/result"
    figures[$kind.wall]="${wall}s"
    figures[$kind.peak]=$(mib "$peak")
    figures[$kind.open]="$fiat_open/$ticker_open"
    figures[$kind.made]="$fiat_made/$ticker_made"
    if [[ -s $work/nginx_trouble ]]; then
      lines=$(wc -l <"$work/nginx_trouble") first=$(head -n 1 "$work/nginx_trouble")
      note="nginx, during $kind at $holdings holdings, logged $lines line(s) at level warn"
      notes+=("$note or worse, the first: $first")
      echo "scale.sh: ${notes[-1]}" >&2
    fi
    if [[ $status != ok ]]; then
      figures[$kind.wall]="FAILED ${wall}s"
      failures+=("$kind at $holdings holdings, after ${wall}s: $reason")
      echo "scale.sh: $kind FAILED at $holdings holdings after ${wall}s: $reason" >&2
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
