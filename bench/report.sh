#!/usr/bin/env bash
# Wall time, CPU time and peak memory of the portfolio report for 1, 50 and
# 500 holdings against local HTTPS doubles of the two services, two hosts
# served by nginx over TLS and HTTP/2, each answer after a delay: the fiat
# service's and the ticker service's, 100 ms each, then 150 and 50 ms, then
# 50 and 150 ms. Side by side with the ideal (the slower of the two delays,
# as both services are asked at once) and with `curl --parallel` fetching
# the same addresses through the same doubles.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh" tests >&2
binary=$(bash "$root/tools/build.sh")
# shellcheck source=tests/doubles/nginx_config.sh
source "$root/tests/doubles/nginx_config.sh"
delay_pairs=${VY_BENCH_DELAYS:-"100/100 150/50 50/150"}  # fiat/ticker, in ms
runs=${VY_BENCH_RUNS:-9}

work=$(mktemp -d)
double_pid=""
cleanup() {
  if [[ -n "$double_pid" ]]; then kill "$double_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A certificate authority and a server certificate for 127.0.0.1, made now,
# as the tests' double has them.
bash "$root/tests/doubles/make_certificates.sh" "$work"

# The doubles: nginx answers each service on a port of its own, one pair
# of ports per pair of delays, each answer after its delay, from its echo
# module.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
seconds() { awk -v d="$1" 'BEGIN { print d / 1000 }'; }
server() {  # port, location, delay in ms, answer
  cat <<CONF
  server {
    listen 127.0.0.1:$1 ssl http2;
    ssl_protocols TLSv1.2 TLSv1.3;
    ssl_certificate $work/server.pem;
    ssl_certificate_key $work/server.key;
    default_type application/json;
    location $2 {
      echo_sleep $(seconds "$3");
      echo '$4';
    }
  }
CONF
}
declare -A fiat_port ticker_port
mkdir -p "$work/nginx"
{
  echo "load_module /usr/lib/nginx/modules/ngx_http_echo_module.so;"
  nginx_config_start "$work/nginx" 4096
  echo "  http2_max_concurrent_streams 1000;"
  for pair in $delay_pairs; do
    fiat_port[$pair]=$(free_port)
    ticker_port[$pair]=$(free_port)
    server "${fiat_port[$pair]}" "= /v3/latest" "${pair%/*}" '{"data":{"GBP":{"code":"GBP","value":0.8}}}'
    server "${ticker_port[$pair]}" "~ ^/api/ticker/C[0-9]+/USD\$" "${pair#*/}" '{"ask":1000.5}'
  done
  echo "}"
} > "$work/nginx.conf"
nginx -c "$work/nginx.conf" -p "$work/nginx" &
double_pid=$!
for pair in $delay_pairs; do
  for _ in $(seq 100); do
    curl --silent --cacert "$work/authority.pem" -o /dev/null \
      "https://127.0.0.1:${fiat_port[$pair]}/v3/latest" && break
    sleep 0.1
  done
done

export SSL_CERT_FILE="$work/authority.pem"
export HOME="$work/home"
mkdir -p "$HOME"
"$binary" set token bench-token >/dev/null

# Medians of the runs, each taken apart: wall seconds (from a monotonic
# clock), CPU seconds (user + system) and peak KiB of the process.
measure() {
  python3 - "$runs" "$@" <<'PY'
import os, statistics, subprocess, sys, time
runs, command = int(sys.argv[1]), sys.argv[2:]
walls, cpus, peaks = [], [], []
for _ in range(runs):
    start = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(child.pid, 0)
    walls.append(time.monotonic() - start)
    cpus.append(usage.ru_utime + usage.ru_stime)
    peaks.append(usage.ru_maxrss)
print(f"{statistics.median(walls):.3f} {statistics.median(cpus):.3f} {int(statistics.median(peaks))}")
PY
}

printf '%-9s %-9s %-7s | %-8s %-6s %-8s %-9s | %-9s %-8s %-9s | %-7s\n' delays holdings ideal \
  "vy wall" "/ideal" "vy cpu" "vy peak" "curl wall" "curl cpu" "curl peak" "vy/curl"
for pair in $delay_pairs; do
  fiat_delay=${pair%/*} ticker_delay=${pair#*/}
  ideal=$(awk -v f="$fiat_delay" -v t="$ticker_delay" \
    'BEGIN { printf "%.3f", (f > t ? f : t) / 1000 }')
  fiat_base="https://127.0.0.1:${fiat_port[$pair]}"
  ticker_base="https://127.0.0.1:${ticker_port[$pair]}"
  export VY_FIAT_API_BASE_URL="$fiat_base" VY_TICKER_API_BASE_URL="$ticker_base"
  for holdings in 1 50 500; do
    wallet="{"
    : > "$work/urls"
    printf 'url = "%s/v3/latest?base_currency=USD&apikey=bench-token&currencies=GBP"\noutput = "/dev/null"\n' \
      "$fiat_base" >> "$work/urls"
    for i in $(seq 1 "$holdings"); do
      code=$(printf 'C%04d' "$i")
      wallet+="\"$code\":1,"
      printf 'url = "%s/api/ticker/%s/USD"\noutput = "/dev/null"\n' "$ticker_base" "$code" \
        >> "$work/urls"
    done
    printf '%s}' "${wallet%,}" > "$HOME/vy/wallet.json"

    read -r vy_wall vy_cpu vy_peak < <(measure "$binary")
    read -r curl_wall curl_cpu curl_peak < <(measure curl --silent --parallel \
      --parallel-max 1000 --parallel-immediate --cacert "$work/authority.pem" --config "$work/urls")
    ratio=$(awk -v w="$vy_wall" -v i="$ideal" 'BEGIN { printf "%.2f", w / i }')
    versus=$(awk -v v="$vy_wall" -v c="$curl_wall" 'BEGIN { printf "%.2f", v / c }')
    printf '%-9s %-9s %-7s | %-8s %-6s %-8s %-9s | %-9s %-8s %-9s | %-7s\n' "$pair" "$holdings" \
      "${ideal}s" "${vy_wall}s" "$ratio" "${vy_cpu}s" "${vy_peak}KiB" "${curl_wall}s" \
      "${curl_cpu}s" "${curl_peak}KiB" "$versus"
  done
done
echo "(delays fiat/ticker in ms; medians of $runs runs; the ideal is the slower delay)"
