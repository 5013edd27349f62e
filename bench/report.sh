#!/usr/bin/env bash
# Wall time, CPU time and peak memory of the portfolio report for 1, 50 and
# 500 holdings, every answer delayed 100 ms by local HTTPS doubles of the two
# services, side by side with the ideal (the fiat delay plus one ticker
# delay) and with `curl --parallel` fetching the same addresses through the
# same doubles, served by nginx over HTTP/2.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh" >&2
binary=$(bash "$root/tools/build.sh")
delay_ms=${VY_BENCH_DELAY_MS:-100}
runs=${VY_BENCH_RUNS:-9}

work=$(mktemp -d)
double_pid=""
cleanup() {
  if [[ -n "$double_pid" ]]; then kill "$double_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A certificate authority and a server certificate for 127.0.0.1, made now.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=vy bench authority" \
  -keyout "$work/ca.key" -out "$work/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
  -keyout "$work/server.key" -out "$work/server.csr" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' > "$work/san.ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
  -CAcreateserial -days 2 -extfile "$work/san.ext" -out "$work/server.pem" 2>/dev/null

# The doubles: nginx answers both services over TLS and HTTP/2 (as the real
# services do), each answer after the delay, from its echo module.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/nginx"
cat > "$work/nginx.conf" <<CONF
load_module /usr/lib/nginx/modules/ngx_http_echo_module.so;
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx/pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx;
  proxy_temp_path $work/nginx;
  fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx;
  scgi_temp_path $work/nginx;
  http2_max_concurrent_streams 1000;
  server {
    listen 127.0.0.1:$port ssl http2;
    ssl_certificate $work/server.pem;
    ssl_certificate_key $work/server.key;
    default_type application/json;
    location = /v3/latest {
      echo_sleep $(awk -v d="$delay_ms" 'BEGIN { print d / 1000 }');
      echo '{"data":{"GBP":{"code":"GBP","value":0.8}}}';
    }
    location ~ ^/api/ticker/C[0-9]+/USD\$ {
      echo_sleep $(awk -v d="$delay_ms" 'BEGIN { print d / 1000 }');
      echo '{"ask":1000.5}';
    }
  }
}
CONF
nginx -c "$work/nginx.conf" -p "$work/nginx" &
double_pid=$!
for _ in $(seq 100); do
  curl --silent --cacert "$work/ca.pem" -o /dev/null "https://127.0.0.1:$port/v3/latest" && break
  sleep 0.1
done
base="https://127.0.0.1:$port"

export SSL_CERT_FILE="$work/ca.pem"
export VY_FIAT_API_BASE_URL="$base" VY_TICKER_API_BASE_URL="$base"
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

ideal=$(awk -v d="$delay_ms" 'BEGIN { printf "%.3f", 2 * d / 1000 }')
printf '%-9s %-7s | %-8s %-6s %-8s %-9s | %-8s %-8s %-9s\n' holdings ideal \
  "vy wall" "/ideal" "vy cpu" "vy peak" "curl wall" "curl cpu" "curl peak"
for holdings in 1 50 500; do
  wallet="{"
  : > "$work/urls"
  printf 'url = "%s/v3/latest?base_currency=USD&apikey=bench-token&currencies=GBP"\noutput = "/dev/null"\n' \
    "$base" >> "$work/urls"
  for i in $(seq 1 "$holdings"); do
    code=$(printf 'C%04d' "$i")
    wallet+="\"$code\":1,"
    printf 'url = "%s/api/ticker/%s/USD"\noutput = "/dev/null"\n' "$base" "$code" >> "$work/urls"
  done
  printf '%s}' "${wallet%,}" > "$HOME/vy/wallet.json"

  read -r vy_wall vy_cpu vy_peak < <(measure "$binary")
  read -r curl_wall curl_cpu curl_peak < <(measure curl --silent --parallel \
    --parallel-max 1000 --parallel-immediate --cacert "$work/ca.pem" --config "$work/urls")
  ratio=$(awk -v w="$vy_wall" -v i="$ideal" 'BEGIN { printf "%.2f", w / i }')
  printf '%-9s %-7s | %-8s %-6s %-8s %-9s | %-8s %-8s %-9s\n' "$holdings" "${ideal}s" \
    "${vy_wall}s" "$ratio" "${vy_cpu}s" "${vy_peak}KiB" "${curl_wall}s" "${curl_cpu}s" \
    "${curl_peak}KiB"
done
echo "(medians of $runs runs; the ideal is the fiat delay plus one ticker delay)"
