# shellcheck shell=bash disable=SC2154  # root, runs and time_limit: the sourcing script's
# Sourced by bench/scale.sh and bench/http1.sh, which time vy beside curl
# against the two services' stand-ins, served by nginx on loopback over TLS,
# with bench/scale_inputs.py's wallets and bench/scale_measure.py's
# measurements. Each script keeps its own settings, servers and table; this
# file gives them the rest:
#
#   print_help                        the sourcing script's top comment
#   require <name> <value> <pattern> <what it must be>
#   find_binary                       sets binary: VY_BINARY, or vy built here
#   make_work                         sets work, a folder removed on exit with
#                                     nginx and any measurement, holding the
#                                     certificates, HOME and nginx's files
#   find_ports <key>...               sets fiat_port[key] and ticker_port[key]
#   config_start <connections> <delay in ms>...
#   service_servers <key> <listen options> <requests a connection> <delay in ms>
#   start_nginx <key>...              runs $work/nginx.conf, sets nginx_pid
#   run_clients <holdings> <key> <protocol> <where> <curl option>...
#                                     sets figures[vy.*], figures[curl.*] and
#                                     figures[ratio]
#   end_with_notes_and_failures
#
# A key names a pair of servers, fiat and ticker; the protocol is as nginx
# logs it (HTTP/2.0, HTTP/1.1). The sourcing script sets root, runs and
# time_limit.
bench_name=${0##*/}
# shellcheck source=tests/doubles/nginx_config.sh
source "$root/tests/doubles/nginx_config.sh"

# Four letters give 26^4 distinct codes.
# shellcheck disable=SC2034  # read by the sourcing script
largest_wallet=456976

print_help() {
  sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"
}

require() {  # name, value, pattern, what it must be
  if [[ ! $2 =~ $3 ]]; then
    echo "$bench_name: $1 must be $4, not \"$2\"" >&2
    exit 2
  fi
}

find_binary() {
  bash "$root/tools/setup.sh" tests >&2
  if [[ -n ${VY_BINARY:-} ]]; then
    binary=$VY_BINARY
    if [[ ! -x $binary ]]; then
      echo "$bench_name: VY_BINARY names \"$binary\", which is no program" >&2
      exit 2
    fi
  else
    binary=$(bash "$root/tools/build.sh")
  fi
}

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
make_work() {
  work=$(mktemp -d)
  trap cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  bash "$root/tests/doubles/make_certificates.sh" "$work"
  mkdir -p "$work/nginx" "$work/out" "$work/home/vy"
  unset http_proxy https_proxy HTTPS_PROXY all_proxy ALL_PROXY
  export SSL_CERT_FILE="$work/authority.pem"
  export HOME="$work/home"
}

# Two ports for each key, all found at once so that no two are the same.
free_ports() {  # count
  python3 -c '
import socket, sys
sockets = [socket.socket() for _ in range(int(sys.argv[1]))]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in sockets))' "$1"
}
find_ports() {  # key...
  local key ports
  declare -gA fiat_port=() ticker_port=()
  read -r -a ports <<<"$(free_ports $((2 * $#)))"
  for key in "$@"; do
    fiat_port[$key]=${ports[0]} ticker_port[$key]=${ports[1]}
    ports=("${ports[@]:2}")
  done
}

# The start of the configuration, up to the servers: the echo module when a
# server is to wait before answering, and a log that scale_measure.py reads.
config_start() {  # connections, the servers' delays in ms...
  local delay
  for delay in "${@:2}"; do
    if ((delay > 0)); then
      echo "load_module /usr/lib/nginx/modules/ngx_http_echo_module.so;"
      break
    fi
  done
  # Out of worker_connections, nginx closes idle connections and says so,
  # at level warn.
  echo "error_log $work/nginx/warnings.log warn;"
  nginx_config_start "$work/nginx" "$1"
  # nginx closes an idle connection after keepalive_timeout.
  echo "  keepalive_timeout ${time_limit}s;"
  echo "  log_format scale '\$server_port \$connection \$server_protocol';"
}
answer() {  # delay in ms, text
  if (($1 > 0)); then
    printf "echo_sleep %s; echo '%s';" "$(awk -v d="$1" 'BEGIN { print d / 1000 }')" "$2"
  else
    printf "return 200 '%s';" "$2"
  fi
}
# Each request's port, connection number and protocol go to a log, in a
# buffer that nginx writes out when told to reopen it, so that each run's
# connections can be counted. nginx ends a connection after
# keepalive_requests requests, over HTTP/2 with a GOAWAY.
server() {  # port, listen options, requests a connection, location, delay in ms, answer
  cat <<CONF
  server {
    listen 127.0.0.1:$1 ssl$2;
    ssl_protocols TLSv1.2 TLSv1.3;
    ssl_certificate $work/server.pem;
    ssl_certificate_key $work/server.key;
    default_type application/json;
    keepalive_requests $3;
    access_log $work/nginx/access.log scale buffer=256k;
    location $4 { $(answer "$5" "$6") }
  }
CONF
}
# The answers that scale_inputs.py's wallets are priced by.
service_servers() {  # key, listen options, requests a connection, delay in ms
  server "${fiat_port[$1]}" "$2" "$3" "= /v3/latest" "$4" \
    '{"data":{"GBP":{"code":"GBP","value":0.5}}}'
  server "${ticker_port[$1]}" "$2" "$3" "~ ^/api/ticker/[A-Z]+/USD\$" "$4" '{"ask":1000.5}'
}

start_nginx() {  # key...
  local key base
  nginx -e "$work/nginx/error.log" -c "$work/nginx.conf" -p "$work/nginx" &
  nginx_pid=$!
  for key in "$@"; do
    for base in "https://127.0.0.1:${fiat_port[$key]}/v3/latest" \
      "https://127.0.0.1:${ticker_port[$key]}/api/ticker/BTC/USD"; do
      for _ in $(seq 100); do
        if curl --silent --fail --cacert "$work/authority.pem" -o /dev/null "$base"; then
          continue 2
        fi
        sleep 0.1
      done
      echo "$bench_name: nginx did not answer at $base; its log is:" >&2
      cat "$work/nginx/error.log" >&2
      exit 1
    done
  done
}

# Also keeps what nginx logged meanwhile at level warn or worse, such as
# running out of worker_connections, which would be nginx's failure, not
# the client's.
measure() {  # kind of client, holdings, total, key, protocol nginx must log, command...
  local start
  start=$(stat -c %s "$work/nginx/warnings.log")
  python3 "$root/bench/scale_measure.py" "$1" "$2" "$runs" "$time_limit" \
    "${fiat_port[$4]}" "${ticker_port[$4]}" "$nginx_pid" "$work/nginx/access.log" \
    "$3" "$work/out" "$5" -- "${@:6}" >"$work/result" &
  measure_pid=$!
  wait "$measure_pid"
  measure_pid=""
  tail -c +"$((start + 1))" "$work/nginx/warnings.log" >"$work/nginx_trouble"
}

mib() { awk -v k="$1" 'BEGIN { printf "%.1fMiB", k / 1024 }'; }
failures=() notes=()
# Each figure is as the table shows it; figures[vy.seconds] and
# figures[curl.seconds] keep the wall time alone, failed or not.
run_clients() {  # holdings, key, protocol, where, curl option...
  local holdings=$1 key=$2 protocol=$3 where=$4 fiat_base ticker_base total kind
  local status wall peak fiat_open ticker_open fiat_made ticker_made reason lines first note
  fiat_base="https://127.0.0.1:${fiat_port[$key]}"
  ticker_base="https://127.0.0.1:${ticker_port[$key]}"
  export VY_FIAT_API_BASE_URL="$fiat_base" VY_TICKER_API_BASE_URL="$ticker_base"
  total=$(python3 "$root/bench/scale_inputs.py" "$holdings" "$fiat_base" "$ticker_base" \
    "$HOME" "$work/urls")
  declare -gA figures=()
  for kind in vy curl; do
    echo "$bench_name: $kind, $holdings holdings, $where..." >&2
    if [[ $kind == vy ]]; then
      measure vy "$holdings" "$total" "$key" "$protocol" "$binary"
    else
      measure curl "$holdings" "$total" "$key" "$protocol" curl --silent --show-error --fail \
        "${@:5}" --cacert "$work/authority.pem" --write-out '%{response_code}\n' \
        --config "$work/urls"
    fi
    read -r status wall peak fiat_open ticker_open fiat_made ticker_made reason <"$work/result"
    figures[$kind.seconds]=$wall
    figures[$kind.wall]="${wall}s"
    figures[$kind.peak]=$(mib "$peak")
    figures[$kind.open]="$fiat_open/$ticker_open"
    figures[$kind.made]="$fiat_made/$ticker_made"
    if [[ -s $work/nginx_trouble ]]; then
      lines=$(wc -l <"$work/nginx_trouble") first=$(head -n 1 "$work/nginx_trouble")
      note="nginx, during $kind at $holdings holdings, $where, logged $lines line(s)"
      notes+=("$note at level warn or worse, the first: $first")
      echo "$bench_name: ${notes[-1]}" >&2
    fi
    if [[ $status != ok ]]; then
      figures[$kind.wall]="FAILED ${wall}s"
      failures+=("$kind at $holdings holdings, $where, after ${wall}s: $reason")
      echo "$bench_name: $kind FAILED at $holdings holdings, $where, after ${wall}s: $reason" >&2
    fi
  done
  figures[ratio]=-
  if [[ ${figures[vy.wall]} != FAILED* && ${figures[curl.wall]} != FAILED* ]]; then
    figures[ratio]=$(awk -v v="${figures[vy.seconds]}" -v c="${figures[curl.seconds]}" \
      'BEGIN { printf "%.2f", v / c }')
  fi
}

end_with_notes_and_failures() {
  if ((${#notes[@]} > 0)); then
    echo
    printf 'NOTE: %s\n' "${notes[@]}"
  fi
  if ((${#failures[@]} > 0)); then
    echo
    printf 'FAILED: %s\n' "${failures[@]}"
    exit 1
  fi
}
