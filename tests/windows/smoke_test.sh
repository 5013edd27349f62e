#!/usr/bin/env bash
# Runs the cross-built vy.exe under Wine, in a Wine prefix of its own, and
# checks what it prints and writes byte for byte: help, a purchase and its
# files, a missing %USERPROFILE%, and a report against a local double of
# both price services, trusted through SSL_CERT_FILE, with one redirect,
# through a proxy and past it, through one that asks for a password, and
# failing in libcurl's words for each cause that loopback can bring about.
#
#   smoke_test.sh <vy.exe> <source directory>
set -uo pipefail
vy=$1
source=$2
source "$source/tests/checks.sh"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
double_inputs=()
proxy_inputs=()
proxy=""
cleanup() {
  for input in "${double_inputs[@]}" "${proxy_inputs[@]}"; do exec {input}>&-; done
  [[ -n $proxy ]] && kill "$proxy" 2>/dev/null
  "$wineserver" -k 2>/dev/null
  "$wineserver" -w 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Runs vy.exe with the given words; its output lands in $work/out, $work/err
# and $status. The settings of this machine's own TLS stack stay out.
run() {
  env -u SSL_CERT_FILE -u SSL_CERT_DIR -u HTTPS_PROXY -u https_proxy "$wine" "$vy" "$@" \
    >"$work/out" 2>"$work/err"
  status=$?
}
expect() {  # name, expected status, expected stdout, expected stderr
  [[ $status == "$2" ]] || fail "$1: status $status, expected $2"
  [[ "$(cat "$work/out"; echo x)" == "$3x" ]] || fail "$1: stdout
$(od -c "$work/out" | head -20)"
  [[ "$(cat "$work/err"; echo x)" == "$4x" ]] || fail "$1: stderr [$(cat "$work/err")]"
}

# Wine shows the machine's root as drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

"$wine" cmd /c exit >/dev/null 2>&1  # makes the prefix
home=$WINEPREFIX/drive_c/users/$(id -un)
data=$home/vy

expect_help_screen "vy.exe" "$wine" "$vy"

first_profile=$(printf '{\n\t\t\t"name": "Chief",\n\t\t\t"token": "",\n\t\t\t"baseCurrency": "GBP"\n\t\t}')
[[ "$(cat "$data/profile.json")" == "$first_profile" ]] || fail "first profile: $(od -c "$data/profile.json" | head)"

run buy 0.5 btc
expect "vy buy 0.5 btc" 0 "Previous holdings of BTC : 0
New holdings of BTC : 0.5
" ""
[[ "$(cat "$data/wallet.json"; echo x)" == '{"BTC":0.5}x' ]] || fail "wallet: $(cat "$data/wallet.json")"
run sell 1 btc
expect "vy sell 1 btc" 2 "" "panic: you do not have enough BTC to sell
"
[[ "$(cat "$data/wallet.json"; echo x)" == '{"BTC":0.5}x' ]] || fail "wallet after a refused sale"

"$wine" cmd /c "set USERPROFILE=&& $(windows_path "$vy") get profile" \
  >"$work/out" 2>"$work/err"
status=$?
expect "vy get profile without %USERPROFILE%" 2 "" "panic: %userprofile% is not defined
"

# The report, against the double, trusted through SSL_CERT_FILE. Beside
# the double's usual certificates, one named "localhost" for the proxy.
(
  cd "$work" || exit 1
  bash "$source/tests/doubles/make_certificates.sh" . &&
    openssl req -newkey rsa:2048 -nodes -keyout named.key -out named.csr -subj "/CN=localhost" \
      2>/dev/null &&
    openssl x509 -req -in named.csr -CA authority.pem -CAkey authority.key -CAcreateserial \
      -out named.pem -days 2 2>/dev/null
) || fail "making the certificates"
cat >"$work/routes.json" <<'ROUTES'
{"/v3/latest": {"status": 200, "body": "{\"data\":{\"GBP\":{\"code\":\"GBP\",\"value\":0.8}}}"},
 "/api/ticker/BTC/USD": {"status": 200, "body": "{\"ask\": 50000}", "redirects": 1}}
ROUTES
# Starts a double serving with the certificate `$1`; it prints its port to
# `$work/$1.port`, logs to `$work/log`, and ends when the test does.
start_double() {
  exec {input}> >(python3 "$source/tests/doubles/price_services.py" "$work" --certificate "$1" \
    >"$work/$1.port")
  double_inputs+=("$input")
  for _ in $(seq 100); do [[ -s $work/$1.port ]] && break; sleep 0.1; done
}
start_double server
base=https://127.0.0.1:$(head -1 "$work/server.port")
run set token s3cret
report() {  # the authority to trust, then any settings
  local authority=$1
  shift
  env -u SSL_CERT_DIR -u HTTPS_PROXY -u https_proxy -u NO_PROXY -u no_proxy \
    SSL_CERT_FILE="$(windows_path "$authority")" VY_FIAT_API_BASE_URL="$base" \
    VY_TICKER_API_BASE_URL="$base" "$@" "$wine" "$vy" >"$work/out" 2>"$work/err"
  status=$?
}
report "$work/authority.pem"
[[ $status == 0 ]] || fail "report: status $status, stderr $(cat "$work/err")"
grep -qxF "You have £20000.00 worth of BTC (40000.00000 per BTC)" "$work/out" ||
  fail "report: no holding line in $(cat "$work/out")"
grep -qx "Total: £20000.00 at [0-9][0-9]:[0-9][0-9]:[0-9][0-9]" "$work/out" ||
  fail "report: no total line in $(cat "$work/out")"
grep -qx "/hop/1/api/ticker/BTC/USD" "$work/log" || fail "report: the redirect was not followed"
grep -q '"lastCheckedAmount":20000}$' "$data/profile.json" || fail "report: total not saved"

# Through a proxy, unless NO_PROXY names the host. The target is named
# "localhost" here, since Wine's WinHTTP opens no tunnel through a proxy
# to an address given as digits; a machine that cannot resolve the name
# (a bare chroot has no /etc/hosts) skips these two cases.
proxy_port=$((20000 + RANDOM % 20000))
printf 'Port %d\nListen 127.0.0.1\nAllow 127.0.0.1\nLogFile "%s"\nLogLevel Connect\n' \
  "$proxy_port" "$work/proxy.log" >"$work/proxy.conf"
if getent hosts localhost | grep -q '^127\.0\.0\.1'; then
  tinyproxy -d -c "$work/proxy.conf" >/dev/null 2>&1 &
  proxy=$!
  for _ in $(seq 50); do grep -q . "$work/proxy.log" 2>/dev/null && break; sleep 0.1; done
  : >"$work/proxy.log"
  start_double named
  named=https://localhost:$(head -1 "$work/named.port")
  report "$work/authority.pem" env HTTPS_PROXY="http://127.0.0.1:$proxy_port" \
    VY_FIAT_API_BASE_URL="$named" VY_TICKER_API_BASE_URL="$named"
  [[ $status == 0 ]] || fail "report through the proxy: status $status, stderr $(cat "$work/err")"
  grep -q "CONNECT localhost:" "$work/proxy.log" || fail "report through the proxy: no CONNECT"
  : >"$work/proxy.log"
  report "$work/authority.pem" env HTTPS_PROXY="http://127.0.0.1:$proxy_port" NO_PROXY=127.0.0.1
  [[ $status == 0 ]] || fail "report past the proxy: status $status, stderr $(cat "$work/err")"
  ! grep -q "CONNECT" "$work/proxy.log" || fail "report past the proxy: it went through the proxy"

  # Through a proxy that asks for a user and password, given in its
  # address with the characters that must be escaped there.
  exec {input}> >(python3 "$source/tests/doubles/authenticating_proxy.py" user 'p@ss:w/rd' \
    "$work/authenticating.log" >"$work/authenticating.port")
  proxy_inputs+=("$input")
  for _ in $(seq 100); do [[ -s $work/authenticating.port ]] && break; sleep 0.1; done
  authenticating=127.0.0.1:$(cat "$work/authenticating.port")
  report "$work/authority.pem" env HTTPS_PROXY="http://user:p%40ss%3Aw%2Frd@$authenticating" \
    VY_FIAT_API_BASE_URL="$named" VY_TICKER_API_BASE_URL="$named"
  [[ $status == 0 ]] ||
    fail "report through the proxy with a password: status $status, stderr $(cat "$work/err")"
  grep -q "^localhost:[0-9]* 200 " "$work/authenticating.log" ||
    fail "report through the proxy with a password: no tunnel in $(cat "$work/authenticating.log")"
  report "$work/authority.pem" env HTTPS_PROXY="http://user:wr%40ng@$authenticating" \
    VY_FIAT_API_BASE_URL="$named" VY_TICKER_API_BASE_URL="$named"
  [[ $status == 2 ]] || fail "report with the wrong proxy password: status $status"
  ! grep -q "wr%40ng\|wr@ng" "$work/err" "$work/out" ||
    fail "report with the wrong proxy password: the password is shown: $(cat "$work/err")"
else
  echo "skipped: the proxy cases, since localhost does not resolve here"
fi

report "$work/other-authority.pem"
[[ $status == 2 ]] || fail "report under the wrong authority: status $status"
grep -q "^panic: Get \"$base/v3/latest?base_currency=USD&apikey=xxxxx&currencies=GBP\": " \
  "$work/err" || fail "report under the wrong authority: stderr $(cat "$work/err")"

# Each failure that loopback can bring about, in libcurl's words: the
# base address (or proxy), and the reason the report's first failure gives.
closed_port=$(python3 -c \
  'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
failure_rows=(
  "$base|$work/other-authority.pem|SSL certificate problem: unable to get local issuer certificate"
  "https://nothing.invalid|$work/authority.pem|Could not resolve host: nothing.invalid"
  "https://127.0.0.1:$closed_port|$work/authority.pem|Failed to connect to 127.0.0.1 port $closed_port: Couldn't connect to server"
  "proxy http://proxy.invalid:3128|$work/authority.pem|Could not resolve proxy: proxy.invalid"
)
if getent hosts localhost | grep -q '^127\.0\.0\.1'; then
  failure_rows+=("${base/127.0.0.1/localhost}|$work/authority.pem|SSL: certificate subject name '127.0.0.1' does not match target host name 'localhost'")
fi
for row in "${failure_rows[@]}"; do
  IFS='|' read -r target authority reason <<<"$row"
  if [[ $target == proxy\ * ]]; then
    report "$authority" env HTTPS_PROXY="${target#proxy }"
    target=$base
  else
    report "$authority" env VY_FIAT_API_BASE_URL="$target" VY_TICKER_API_BASE_URL="$target"
  fi
  [[ $status == 2 ]] || fail "failing with \"$reason\": status $status"
  grep -q "^panic: Get \"$target/[^\"]*\": " "$work/err" && grep -qF "\": $reason" "$work/err" ||
    fail "failing with \"$reason\": stderr $(cat "$work/err")"
done

finish "all Windows checks passed"
