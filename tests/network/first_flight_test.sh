#!/usr/bin/env bash
# Checks that the report's requests for prices leave together: behind a
# link with a round trip of 200 ms, every one of 60 holdings' requests
# reaches the ticker service within half a round trip of the first. Were
# they sent one segment each, TCP's initial window would hold the tenth
# and later back until the server's first acknowledgement, a whole round
# trip. What is checked is when the requests arrive, not how long vy took.
#
# The services are nginx over TLS 1.3 and HTTP/2, in a network namespace
# of their own; vy runs in another. Exits 77, which CTest counts as
# skipped, where this machine cannot make namespaces.
#
#   first_flight_test.sh <vy binary>
set -uo pipefail
vy=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/checks.sh
source "$here/../checks.sh"
# shellcheck source=tests/doubles/delay_network.sh
source "$here/../doubles/delay_network.sh"
# shellcheck source=tests/doubles/nginx_config.sh
source "$here/../doubles/nginx_config.sh"
trap 'delay_network_down; rm -rf "$work"' EXIT

round_trip_ms=200
holdings=60

if ! delay_network_up "$round_trip_ms" 2>"$work/network.log"; then
  echo "SKIPPED: this machine cannot make network namespaces joined by TUN devices:"
  cat "$work/network.log"
  exit 77
fi
server=$delay_network_server_address
bash "$here/../doubles/make_certificates.sh" "$work" "$server"

# The ticker service logs when it answers each request, which it does as
# soon as the request has come.
mkdir -p "$work/nginx"
{
  nginx_config_start "$work/nginx" 64
  cat <<CONF
  log_format arrival '\$msec \$request_uri';
  ssl_certificate $work/server.pem;
  ssl_certificate_key $work/server.key;
  ssl_protocols TLSv1.2 TLSv1.3;
  default_type application/json;
  server {
    listen $server:8443 ssl http2;
    location = /v3/latest { return 200 '{"data":{"GBP":{"code":"GBP","value":0.8}}}'; }
  }
  server {
    listen $server:443 ssl http2;
    access_log $work/arrivals.log arrival;
    location /api/ticker/ { return 200 '{"ask":1000.5}'; }
  }
}
CONF
} >"$work/nginx.conf"
delay_network_server nginx -c "$work/nginx.conf" -p "$work/nginx" &
listening=0
for _ in $(seq 100); do
  if delay_network_server bash -c "exec 3<>/dev/tcp/$server/443" 2>/dev/null; then
    listening=1
    break
  fi
  sleep 0.1
done
if ((listening == 0)); then
  cat "$work/nginx/error.log"
  fail "nginx did not start"
  finish ""
fi

mkdir -p "$work/home/vy"
printf '{"name":"Ada","token":"t","baseCurrency":"GBP"}' >"$work/home/vy/profile.json"
wallet="{"
for i in $(seq "$holdings"); do wallet+=$(printf '"C%04d":1,' "$i"); done
printf '%s}' "${wallet%,}" >"$work/home/vy/wallet.json"

HOME=$work/home SSL_CERT_FILE=$work/authority.pem \
  VY_FIAT_API_BASE_URL="https://$server:8443" VY_TICKER_API_BASE_URL="https://$server" \
  delay_network_client "$vy" >"$work/stdout" 2>"$work/stderr"
status=$?
[[ $status == 0 ]] || fail "vy exited with $status: $(cat "$work/stderr")"
# 60 holdings at 1000.5 dollars, 0.8 pounds to the dollar.
grep -qx $'Total: \xc2\xa348024.00 at [0-9:]*' "$work/stdout" ||
  fail "vy's report has no total of 48024.00: $(cat "$work/stdout")"

spread=$(awk '/\/api\/ticker\// { if (n++ == 0) first = $1; last = $1 }
  END { printf "%d %.0f", n, (last - first) * 1000 }' "$work/arrivals.log" 2>/dev/null)
read -r arrived spread_ms <<<"$spread"
if [[ ${arrived:-0} != "$holdings" ]]; then
  fail "${arrived:-0} of $holdings requests for prices arrived"
elif ((spread_ms >= round_trip_ms / 2)); then
  fail "the requests for prices arrived over ${spread_ms} ms, not together"
fi
finish "all $arrived requests for prices arrived within ${spread_ms} ms of each other"
