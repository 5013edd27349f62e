#!/usr/bin/env bash
# Wall time, CPU time and peak memory of the portfolio report for 1, 50 and
# 500 holdings, every answer delayed 100 ms by local HTTPS doubles of the two
# services, side by side with the ideal (the fiat delay plus one ticker
# delay) and with `curl --parallel` fetching the same addresses through the
# same doubles.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh" >&2
binary=$(bash "$root/tools/build.sh")
delay_ms=100
runs=${VY_BENCH_RUNS:-5}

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

# Routes for up to 500 coins named C0001 ... C0500.
python3 - "$work/routes.json" "$delay_ms" <<'PY'
import json, sys
path, delay = sys.argv[1], int(sys.argv[2])
routes = {"/v3/latest": {"status": 200, "delay_ms": delay,
                         "body": json.dumps({"data": {"GBP": {"code": "GBP", "value": 0.8}}})}}
for i in range(1, 501):
    routes["/api/ticker/C%04d/USD" % i] = {"status": 200, "delay_ms": delay,
                                          "body": json.dumps({"ask": 1000 + i})}
json.dump(routes, open(path, "w"))
PY

mkfifo "$work/keep-open"
python3 "$root/tests/doubles/price_services.py" --cert "$work/server.pem" \
  --key "$work/server.key" --routes "$work/routes.json" --log /dev/null \
  --stats "$work/stats" < "$work/keep-open" > "$work/port" &
double_pid=$!
exec 3> "$work/keep-open"  # the double serves until this closes
for _ in $(seq 100); do [[ -s "$work/port" ]] && break; sleep 0.1; done
port=$(head -n 1 "$work/port")
base="https://127.0.0.1:$port"

export SSL_CERT_FILE="$work/ca.pem"
export VY_FIAT_API_BASE_URL="$base" VY_TICKER_API_BASE_URL="$base"
export HOME="$work/home"
mkdir -p "$HOME"
"$binary" set token bench-token >/dev/null

# Median of the runs: wall seconds, CPU seconds (user + system), peak KiB.
measure() {
  for _ in $(seq "$runs"); do
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >/dev/null 2>&1
    awk '{ printf "%.3f %.3f %d\n", $1, $2 + $3, $4 }' "$work/time"
  done | sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2)'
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
