#!/usr/bin/env bash
# Wall time of the portfolio report across a real round-trip time: the two
# services' doubles, two hosts served by nginx over TLS and HTTP/2, answer at
# once from a network namespace of their own, and every packet to and from
# them crosses a delay line (tests/doubles/delay_network.sh) of 0, 50 and
# 150 ms. Side by side with `curl --parallel` fetching the same addresses
# all at once, one connection to each host as vy has it, and with curl
# asking the rate first and only then the tickers.
# The round trips each client spends on the wire are its time less its own
# time at 0 ms, in round-trip times. All of it twice: with the kernel's
# initial congestion window on the server, then with 100 segments, as a
# content-delivery edge would have it.
# nginx writes each answer as a TCP segment of its own while its window has
# room, after two session tickets and its settings: so many holdings that
# their answers outgrow the window cost one round trip more whatever the
# client does (vy's requests leave as one flight), about 50 with the
# kernel's window and 100 with 100 segments at 50 ms, where the kernel's
# pacing merges fewer of them than at 150 ms.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh" tests >&2
binary=$(bash "$root/tools/build.sh")
rtts=${VY_BENCH_RTTS:-"0 50 150"}  # in ms
holdings_counts=${VY_BENCH_HOLDINGS:-"1 5 10 50 100 200"}
windows=${VY_BENCH_WINDOWS:-"default 100"}  # the server's initial window, in segments
runs=${VY_BENCH_RUNS:-15}
for rtt in $rtts; do
  if [[ ! $rtt =~ ^[0-9]+$ ]]; then
    echo "latency.sh: a round trip is a whole number of ms, not \"$rtt\"" >&2
    exit 2
  fi
done
# Ascending, so that each table has its 0 ms times before it needs them.
rtts=$(xargs -n 1 <<<"$rtts" | sort -n -u | xargs)
for window in $windows; do
  if [[ ! $window =~ ^(default|[1-9][0-9]*)$ ]]; then
    echo "latency.sh: a window is \"default\" or a number of segments, not \"$window\"" >&2
    exit 2
  fi
done

# shellcheck source=tests/doubles/delay_network.sh
source "$root/tests/doubles/delay_network.sh"
# shellcheck source=tests/doubles/nginx_config.sh
source "$root/tests/doubles/nginx_config.sh"
server_address=$delay_network_server_address
fiat_base="https://$server_address:8443"
ticker_base="https://$server_address:8444"

work=$(mktemp -d)
nginx_pid=""
stop_nginx() {
  if [[ -n $nginx_pid ]]; then
    kill "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
    nginx_pid=""
  fi
}
cleanup() {
  stop_nginx
  delay_network_down
  rm -rf "$work"
}
trap cleanup EXIT

bash "$root/tests/doubles/make_certificates.sh" "$work" "$server_address"

# The doubles answer at once: the delay line is the only delay. TLS 1.3 is
# offered as every real service does; nginx 1.22 leaves it off unless told.
server() {  # address and port, location, answer
  cat <<CONF
  server {
    listen $1 ssl http2;
    ssl_protocols TLSv1.2 TLSv1.3;
    ssl_certificate $work/server.pem;
    ssl_certificate_key $work/server.key;
    default_type application/json;
    location $2 {
      return 200 '$3';
    }
  }
CONF
}
mkdir -p "$work/nginx"
{
  nginx_config_start "$work/nginx" 4096
  echo "  http2_max_concurrent_streams 1000;"
  server "${fiat_base#https://}" "= /v3/latest" '{"data":{"GBP":{"code":"GBP","value":0.8}}}'
  server "${ticker_base#https://}" "~ ^/api/ticker/C[0-9]+/USD\$" '{"ask":1000.5}'
  echo "}"
} >"$work/nginx.conf"

# Starts the network for a round trip and a window, and nginx inside it.
network_up() {
  local window_argument=()
  if [[ $2 != default ]]; then window_argument=("$2"); fi
  if ! delay_network_up "$1" "${window_argument[@]}"; then
    echo "latency.sh: cannot make the network namespaces and TUN devices of the delay line here" >&2
    exit 1
  fi
  # Through nsenter itself rather than delay_network_server, whose function
  # bash would run in a subshell of its own: $! is then nginx, to stop and
  # wait for.
  nsenter --net="/run/netns/$delay_network_server_namespace" \
    nginx -e "$work/nginx/error.log" -c "$work/nginx.conf" -p "$work/nginx" &
  nginx_pid=$!
  local base
  for base in "$fiat_base" "$ticker_base"; do
    for _ in $(seq 50); do
      if delay_network_client curl --silent --max-time 2 --cacert "$work/authority.pem" \
        -o /dev/null "$base/"; then
        continue 2
      fi
      sleep 0.1
    done
    echo "latency.sh: nginx did not answer at $base; its log is:" >&2
    cat "$work/nginx/error.log" >&2
    exit 1
  done
}
network_down() {
  stop_nginx
  delay_network_down
}

# libcurl would send vy's and curl's requests to a proxy, which the client
# namespace cannot reach.
unset http_proxy https_proxy HTTPS_PROXY all_proxy ALL_PROXY
export SSL_CERT_FILE="$work/authority.pem"
export HOME="$work/home"
export VY_FIAT_API_BASE_URL="$fiat_base" VY_TICKER_API_BASE_URL="$ticker_base"
mkdir -p "$HOME/vy"

# vy's files for a number of holdings, and the addresses vy asks, for curl:
# the rate alone, the tickers alone, and both. The profile has no last
# total yet, so that the report's check below sees it end at its total.
holdings_files() {  # holdings
  printf '{"name":"A","token":"bench-token","baseCurrency":"GBP"}' >"$HOME/vy/profile.json"
  printf 'url = "%s/v3/latest?base_currency=USD&apikey=bench-token&currencies=GBP"\noutput = "/dev/null"\n' \
    "$fiat_base" >"$work/rate.urls"
  : >"$work/tickers.urls"
  local wallet="{" i code
  for i in $(seq 1 "$1"); do
    code=$(printf 'C%04d' "$i")
    wallet+="\"$code\":1,"
    printf 'url = "%s/api/ticker/%s/USD"\noutput = "/dev/null"\n' "$ticker_base" "$code" \
      >>"$work/tickers.urls"
  done
  cat "$work/rate.urls" "$work/tickers.urls" >"$work/all.urls"
  printf '%s}' "${wallet%,}" >"$HOME/vy/wallet.json"
}
curl_parallel=(curl --silent --fail --parallel --parallel-max 1000 --cacert "$work/authority.pem")
# The naive order: the tickers are asked only once the rate has come.
# shellcheck disable=SC2016  # sh expands them
curl_sequential=(sh -c 'rate=$1 tickers=$2; shift 2; "$@" --config "$rate" && "$@" --config "$tickers"'
  sh "$work/rate.urls" "$work/tickers.urls" "${curl_parallel[@]}")

# Medians of the wall seconds (from a monotonic clock) of each command,
# their runs taken in turn so that any drift of the machine hits all alike.
# It runs inside the client namespace, so that each run is spawned directly
# and entering the namespace costs no run anything. Commands are separated
# by a lone "--".
measure() {
  delay_network_client python3 - "$runs" "$@" <<'PY'
import os, statistics, subprocess, sys, time
runs, words = int(sys.argv[1]), sys.argv[2:]
commands = [[]]
for word in words:
    if word == "--":
        commands.append([])
    else:
        commands[-1].append(word)
walls = [[] for _ in commands]
for _ in range(runs):
    for command, times in zip(commands, walls):
        start = time.monotonic()
        child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, _ = os.wait4(child.pid, 0)
        times.append(time.monotonic() - start)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"latency.sh: {command[0]} failed with {os.waitstatus_to_exitcode(status)}")
print(" ".join(f"{statistics.median(times):.3f}" for times in walls))
PY
}

# The round trips on the wire need each client's own time at 0 ms.
wire=no
if [[ " $rtts " == *" 0 "* ]]; then wire=yes; fi
row() {
  printf '%-4s %-9s | %-6s %-8s %-8s | %-6s %-6s' "${@:1:7}"
  if [[ $wire == yes ]]; then printf ' | %-5s %-6s' "${@:8:2}"; fi
  echo
}
for window in $windows; do
  echo
  echo "server's initial congestion window: $window"
  row rtt holdings vy "curl par" "curl seq" t/RTT vy/par "vy RT" "par RT"
  declare -A local_vy=() local_parallel=()
  for rtt in $rtts; do
    network_up "$rtt" "$window"
    for holdings in $holdings_counts; do
      holdings_files "$holdings"
      # A report that failed or left holdings out would be timed as fast
      # as it gave up. Each holding is worth 1000.5 USD at 0.8 GBP a USD.
      total=$(awk -v n="$holdings" 'BEGIN { printf "%.2f", n * 1000.5 * 0.8 }')
      if ! report=$(delay_network_client "$binary" 2>&1) ||
        [[ $(tail -n 1 <<<"$report") != "Total: "*"$total at "* ]]; then
        printf 'latency.sh: vy did not report for %s holdings at %s ms:\n%s\n' \
          "$holdings" "$rtt" "$report" >&2
        exit 1
      fi
      read -r vy parallel sequential < <(measure "$binary" -- "${curl_parallel[@]}" \
        --config "$work/all.urls" -- "${curl_sequential[@]}")
      if ((rtt == 0)); then
        local_vy[$holdings]=$vy local_parallel[$holdings]=$parallel
      fi
      read -r multiple versus vy_trips parallel_trips < <(awk -v r="$rtt" -v v="$vy" \
        -v p="$parallel" -v v0="${local_vy[$holdings]:-}" -v p0="${local_parallel[$holdings]:-}" '
        function per_trip(t) { return r == 0 ? "-" : sprintf("%.2f", t / (r / 1000)) }
        BEGIN { printf "%s %.2f %s %s\n", per_trip(v), v / p, per_trip(v - v0), per_trip(p - p0) }')
      row "$rtt" "$holdings" "${vy}s" "${parallel}s" "${sequential}s" "$multiple" "$versus" \
        "$vy_trips" "$parallel_trips"
    done
    network_down
  done
done
legend="medians of $runs runs; rtt in ms; t/RTT is vy's time in round trips"
if [[ $wire == yes ]]; then
  echo "($legend; RT is round trips on the wire, (t - t at 0 ms) / RTT)"
else
  echo "($legend; no round trips on the wire, which need each client's time at 0 ms: 0 is not among the RTTs)"
fi
