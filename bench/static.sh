#!/usr/bin/env bash
# What the tarballs' static vy costs beside the dynamic one that the Debian
# package carries: the size of each, stripped, for x86-64 and aarch64; the
# start-up of `vy get wallet`; and a report of 20 holdings against the
# price services double on loopback. Prints the sizes and hyperfine's
# tables; asserts nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"  # where cmake finds CMakePresets.json
bash tools/setup.sh tests >&2
runs=${VY_BENCH_RUNS:-200}
work=$(mktemp -d)
double_input=""
cleanup() {
  [[ -n $double_input ]] && exec {double_input}>&-
  rm -rf "$work"
}
trap cleanup EXIT

# Both builds for each processor, into this folder's own build trees.
cache=${VY_STATIC_HTTPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vy/static-https-stack}
build() { # preset, folder, further settings
  cmake --preset "$1" -B "$2" "${@:3}" >/dev/null
  cmake --build "$2" --target vy >&2
  strip -o "$2/vy.stripped" "$2/vy" 2>/dev/null ||
    aarch64-linux-gnu-strip -o "$2/vy.stripped" "$2/vy"
}
stack_amd64=$(bash packaging/linux/static_https_stack.sh amd64 "$cache")
stack_arm64=$(bash packaging/linux/static_https_stack.sh arm64 "$cache")
build release-linux build-bench-dynamic
build release-linux-static build-bench-static -DVY_STATIC_HTTPS_STACK="$stack_amd64"
build release-linux-arm64 build-bench-dynamic-arm64
build release-linux-arm64-static build-bench-static-arm64 -DVY_STATIC_HTTPS_STACK="$stack_arm64"
size() { stat -c %s "$1"; }
echo
echo "Stripped sizes, in bytes:"
printf '  %-8s %12s %12s\n' "" dynamic static
printf '  %-8s %12s %12s\n' x86-64 "$(size build-bench-dynamic/vy.stripped)" \
  "$(size build-bench-static/vy.stripped)"
printf '  %-8s %12s %12s\n' aarch64 "$(size build-bench-dynamic-arm64/vy.stripped)" \
  "$(size build-bench-static-arm64/vy.stripped)"
echo

dynamic=$root/build-bench-dynamic/vy.stripped
static=$root/build-bench-static/vy.stripped
export HOME=$work/home
mkdir -p "$HOME"
"$static" set token s3cret >/dev/null
for n in $(seq -w 20); do "$static" buy 1 "C$n" >/dev/null; done

hyperfine -N --warmup 20 --min-runs "$runs" \
  --command-name "dynamic vy get wallet" "$dynamic get wallet" \
  --command-name "static vy get wallet" "$static get wallet"

# The report, against the double of both services on loopback.
bash tests/doubles/make_certificates.sh "$work"
python3 - "$work/routes.json" <<'PYTHON'
import json, sys
routes = {"/v3/latest": {"status": 200,
                         "body": json.dumps({"data": {"GBP": {"code": "GBP", "value": 0.8}}})}}
for n in range(1, 21):
    routes[f"/api/ticker/C{n:02}/USD"] = {"status": 200, "body": json.dumps({"ask": n})}
json.dump(routes, open(sys.argv[1], "w"))
PYTHON
exec {double_input}> >(exec python3 tests/doubles/price_services.py "$work" >"$work/port")
for _ in $(seq 100); do [[ -s $work/port ]] && break; sleep 0.1; done
base=https://127.0.0.1:$(head -1 "$work/port")
export SSL_CERT_FILE=$work/authority.pem VY_FIAT_API_BASE_URL=$base VY_TICKER_API_BASE_URL=$base
hyperfine -N --warmup 3 --min-runs 30 \
  --command-name "dynamic vy, report of 20 holdings" "$dynamic" \
  --command-name "static vy, report of 20 holdings" "$static"
