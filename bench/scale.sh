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

# A wallet of distinct four-letter codes, holding 1, 2, ..., n of them, and
# the addresses vy asks, for curl. It prints the total the report must give:
# at 1000.5 USD a coin and 0.5 GBP a USD, holding k is worth 2001k/4 GBP,
# so every worth and every partial sum, in any order, is a multiple of 1/4
# well below 2^53, which a double holds exactly.
cat >"$work/inputs.py" <<'PY'
import json, string, sys
holdings, fiat_base, ticker_base, home, urls = sys.argv[1:]
holdings = int(holdings)
letters = string.ascii_uppercase
codes = ["".join(letters[i // 26**p % 26] for p in (3, 2, 1, 0)) for i in range(holdings)]
with open(f"{home}/vy/wallet.json", "w") as wallet:
    json.dump({code: k for k, code in enumerate(codes, 1)}, wallet, separators=(",", ":"))
with open(f"{home}/vy/profile.json", "w") as profile:
    profile.write('{"name":"A","token":"bench-token","baseCurrency":"GBP"}')
with open(urls, "w") as config:
    config.write(f'url = "{fiat_base}/v3/latest?base_currency=USD&apikey=bench-token&currencies=GBP"\n'
                 'output = "/dev/null"\n')
    config.writelines(f'url = "{ticker_base}/api/ticker/{code}/USD"\noutput = "/dev/null"\n'
                      for code in codes)
quarters = 2001 * holdings * (holdings + 1) // 2
print(f"{quarters // 4}.{quarters % 4 * 25:02d}")
PY

# Measures one client at one size. A first run counts connections: a thread
# asks the kernel for the established TCP sockets, 5 ms apart (sock_diag, as
# ss does, but without starting a process each time) and keeps the most on
# each of nginx's ports; nginx's log gives the connections that carried
# requests, which catches a client that connects again and again, one
# connection at a time. Each walk of the kernel's socket table takes a few
# ms of CPU, so that run's time counts only if it fails; then come
# the timed runs, with wall time from a monotonic clock and the peak
# resident memory from wait4. Every run is checked; the first that fails
# ends the measurement. It prints: status (ok, failed), wall seconds, peak
# KiB, the most connections open at once to fiat and ticker, the
# connections made to each, and the reason of a failure.
cat >"$work/measure.py" <<'PY'
import os, re, signal, socket, statistics, struct, sys, threading, time
split = sys.argv.index("--")
kind, holdings, runs, limit, fiat, ticker, nginx, log, total, out = sys.argv[1:split]
command = sys.argv[split + 1:]
holdings, runs, limit = int(holdings), int(runs), float(limit)
ports = (int(fiat), int(ticker))
child = None
lock = threading.Lock()

def on_term(signal_number, frame):
    # Runs on the main thread, which alone reaps the child; leaves at once,
    # without waiting for the sampler or the time limit's timer.
    if child is not None:
        os.kill(child, signal.SIGKILL)
    os._exit(128 + signal_number)
signal.signal(signal.SIGTERM, on_term)

ESTABLISHED, SYN_RECV, CLOSE_WAIT = 1, 3, 8

def connections(sock, states=(ESTABLISHED,)):
    # An inet_diag_req_v2 for IPv4 TCP sockets in these states; each answer
    # is an inet_diag_msg whose source port sits 4 bytes in.
    mask = sum(1 << state for state in states)
    request = struct.pack("=BBBBI", socket.AF_INET, socket.IPPROTO_TCP, 0, 0, mask) + bytes(48)
    sock.send(struct.pack("=IHHII", 16 + len(request), 20, 0x301, 1, 0) + request)
    counts = dict.fromkeys(ports, 0)
    while True:
        data, offset = sock.recv(1 << 20), 0
        while offset < len(data):
            length, message = struct.unpack_from("=IH", data, offset)
            if message == 3:
                return counts
            if message == 2:
                raise OSError("sock_diag refused the dump")
            port = struct.unpack_from(">H", data, offset + 20)[0]
            if port in counts:
                counts[port] += 1
            offset += (length + 3) & ~3

def sample(stop, peaks, errors):
    try:
        with socket.socket(socket.AF_NETLINK, socket.SOCK_RAW, 4) as sock:
            while True:
                for port, count in connections(sock).items():
                    peaks[port] = max(peaks[port], count)
                if stop.wait(0.005):
                    return
    except OSError as error:
        errors.append(error)

def rotate_log(to):
    # nginx writes its buffer to the old file before it opens the new one.
    os.rename(log, to)
    os.kill(int(nginx), signal.SIGUSR1)
    deadline = time.monotonic() + 10
    while not os.path.exists(log):
        if time.monotonic() > deadline:
            sys.exit("scale.sh: nginx did not reopen its log")
        time.sleep(0.01)

def check(status, timed_out):
    stdout = open(f"{out}/stdout", errors="replace").read().splitlines()
    if timed_out:
        return f"no end within {limit:g} s"
    if status != 0:
        errors = open(f"{out}/stderr", errors="replace").read().strip().splitlines()
        return f"exit status {status}: " + (errors[-1] if errors else "nothing on stderr")
    if kind == "vy":
        lines = sum(line.startswith("You have ") for line in stdout)
        if lines != holdings:
            return f"{lines} holding lines for {holdings} holdings"
        totals = [line for line in stdout if line.startswith("Total: ")]
        if len(totals) != 1 or not re.fullmatch(rf"Total: £{total} at \d\d:\d\d:\d\d", totals[0]):
            return f"total line {totals!r}, not £{total}"
    elif stdout.count("200") != holdings + 1 or len(stdout) != holdings + 1:
        return f"{stdout.count('200')} answers of status 200 for {holdings + 1} addresses"
    return None

def settle():
    # A client killed with hundreds of connections open leaves nginx busy
    # closing them; the next run waits until nginx has let go of them all.
    with socket.socket(socket.AF_NETLINK, socket.SOCK_RAW, 4) as sock:
        deadline = time.monotonic() + 60
        while any(connections(sock, (ESTABLISHED, SYN_RECV, CLOSE_WAIT)).values()):
            if time.monotonic() > deadline:
                print("scale.sh: nginx still holds connections after 60 s; going on", file=sys.stderr)
                return
            time.sleep(0.02)

def run():
    global child
    settle()
    timed_out = threading.Event()
    def stop_child():
        with lock:
            if child is not None:
                timed_out.set()
                os.kill(child, signal.SIGKILL)
    with open(f"{out}/stdout", "wb") as stdout, open(f"{out}/stderr", "wb") as stderr:
        start = time.monotonic()
        with lock:
            child = os.posix_spawnp(command[0], command, os.environ,
                                    file_actions=[(os.POSIX_SPAWN_DUP2, stdout.fileno(), 1),
                                                  (os.POSIX_SPAWN_DUP2, stderr.fileno(), 2)])
        timer = threading.Timer(limit, stop_child)
        timer.daemon = True
        timer.start()
        # Waited for without reaping, so that a kill never meets a reused id.
        os.waitid(os.P_PID, child, os.WEXITED | os.WNOWAIT)
        wall = time.monotonic() - start
        timer.cancel()
        with lock:
            _, status, usage = os.wait4(child, 0)
            child = None
    return wall, usage.ru_maxrss, check(os.waitstatus_to_exitcode(status), timed_out.is_set())

rotate_log(f"{log}.before")
stop, peaks, errors = threading.Event(), dict.fromkeys(ports, 0), []
sampler = threading.Thread(target=sample, args=(stop, peaks, errors), daemon=True)
sampler.start()
wall, peak, failure = run()
stop.set()
sampler.join()
if errors:
    sys.exit(f"scale.sh: cannot count the connections: {errors[0]}")
rotate_log(f"{log}.run")
made, protocols = {port: set() for port in ports}, set()
for line in open(f"{log}.run"):
    port, connection, protocol = line.split()
    made[int(port)].add(connection)
    protocols.add(protocol)
if failure is None and protocols != {"HTTP/2.0"}:
    failure = f"spoke {' '.join(sorted(protocols))}, not HTTP/2 alone"
walls, peaks_kib = [], []
for _ in range(runs if failure is None else 0):
    wall, peak, failure = run()
    if failure is not None:
        break
    walls.append(wall)
    peaks_kib.append(peak)
if failure is None:
    wall, peak = statistics.median(walls), int(statistics.median(peaks_kib))
print("ok" if failure is None else "failed", f"{wall:.3f}", peak, *(peaks[port] for port in ports),
      *(len(made[port]) for port in ports), failure or "")
PY

mkdir -p "$work/out"
# Also keeps what nginx logged meanwhile at level warn or worse, such as
# running out of worker_connections, which would be nginx's failure, not
# the client's.
measure() {  # kind, holdings, total, command...
  local start
  start=$(stat -c %s "$work/nginx/warnings.log")
  python3 "$work/measure.py" "$1" "$2" "$runs" "$time_limit" "$fiat_port" "$ticker_port" \
    "$nginx_pid" "$work/nginx/access.log" "$3" "$work/out" -- "${@:4}" >"$work/result" &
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
  total=$(python3 "$work/inputs.py" "$holdings" "$fiat_base" "$ticker_base" "$HOME" "$work/urls")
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
