#!/usr/bin/env bash
# Checks a tarball's static vy where its users are. It must need no program
# interpreter and no shared library, and run, report and all, against the
# price services double:
# - in a root that holds nothing but vy, /etc/resolv.conf, /etc/hosts and
#   the double's authority, at Fedora's bundle path and then at Alpine's,
#   with no SSL_CERT_FILE, and through the proxy that HTTPS_PROXY names;
#   with no authority there at all, the report must fail saying why;
# - in a Debian 11 root, whose C library is older than the one vy was
#   built with (debootstrapped once, then kept in /var/tmp).
# An arm64 vy runs as any other: binfmt_misc hands it to qemu, in a chroot
# too. Needs root, for chroot.
#
#   static_vy_test.sh <vy>
set -uo pipefail
vy=$1
source=$(cd "$(dirname "$0")/../.." && pwd)
source "$source/tests/checks.sh"
chroot=$(command -v chroot || echo /usr/sbin/chroot)
[[ $(id -u) == 0 ]] || {
  echo "FAILED: static_vy_test.sh needs root, for chroot"
  exit 1
}

[[ -f $vy ]] || {
  echo "FAILED: no vy at $vy"
  exit 1
}
readelf -lW "$vy" | grep -q 'INTERP' && fail "vy asks for a program interpreter"
needed=$(readelf -dW "$vy" | grep NEEDED)
[[ -z $needed ]] || fail "vy needs shared libraries: $needed"

# The double answers for a name that only a root's /etc/hosts knows, so
# that vy's own resolver must read it.
host=prices.vy.test
double=$work/double
mkdir "$double"
bash "$source/tests/doubles/make_certificates.sh" "$double" "$host" || fail "making the certificates"
cat >"$double/routes.json" <<'ROUTES'
{"/v3/latest": {"status": 200, "body": "{\"data\":{\"GBP\":{\"code\":\"GBP\",\"value\":0.8}}}"},
 "/api/ticker/BTC/USD": {"status": 200, "body": "{\"ask\": 50000}"}}
ROUTES
exec {double_input}> >(exec python3 "$source/tests/doubles/price_services.py" "$double" \
  >"$double/port")
trap 'exec {double_input}>&-; rm -rf "$work"' EXIT
for _ in $(seq 100); do [[ -s $double/port ]] && break; sleep 0.1; done
base=https://$host:$(head -1 "$double/port")

# Runs a command that runs vy in a root, with only the variables given and
# the double's; the output lands in $work/out, $work/err and $status.
in_root() {
  env -i VY_FIAT_API_BASE_URL="$base" VY_TICKER_API_BASE_URL="$base" "$@" >"$work/out" \
    2>"$work/err"
  status=$?
}
expect() { # what was run, status, stdout, stderr
  [[ $status == "$2" ]] || fail "$1: status $status, expected $2; stderr: $(cat "$work/err")"
  [[ "$(cat "$work/out"; echo x)" == "$3x" ]] || fail "$1: stdout: $(cat "$work/out")"
  [[ "$(cat "$work/err"; echo x)" == "$4x" ]] || fail "$1: stderr: $(cat "$work/err")"
}
report_line="You have £20000.00 worth of BTC (40000.00000 per BTC)"
expect_report() { # what was run
  [[ $status == 0 ]] || fail "$1: status $status; stderr: $(cat "$work/err")"
  grep -qxF "$report_line" "$work/out" || fail "$1: no holding line in: $(cat "$work/out")"
}
# Help, a purchase, the wallet and the report, from a fresh home, with the
# function that runs vy in a root.
expect_commands() { # where, the function
  local where=$1 run=$2
  $run --help
  expect "vy --help $where" 0 "$(cat "$source/tests/golden/help_screen.txt")
" ""
  $run buy 0.5 btc
  expect "vy buy 0.5 btc $where" 0 "Previous holdings of BTC : 0
New holdings of BTC : 0.5
" ""
  $run get wallet
  expect "vy get wallet $where" 0 "BTC: 0.50
" ""
  $run set token s3cret
  $run
  expect_report "the report $where"
}
# What every root holds: vy's files, how names resolve, and no network but
# loopback to ask.
lay_out() { # root, where vy goes in it
  mkdir -p "$1/etc" "$(dirname "$1$2")"
  cp "$vy" "$1$2"
  echo "nameserver 127.0.0.1" >"$1/etc/resolv.conf"
  printf '127.0.0.1 localhost\n127.0.0.1 %s\n' "$host" >"$1/etc/hosts"
}

# --- an empty root, the authority where Fedora keeps its bundle
empty=$work/empty
lay_out "$empty" /bin/vy
mkdir -p "$empty/etc/pki/tls/certs"
cp "$double/authority.pem" "$empty/etc/pki/tls/certs/ca-bundle.crt"
run_empty() { in_root HOME=/ "$chroot" "$empty" /bin/vy "$@"; }
expect_commands "in an empty root, the authority at Fedora's path" run_empty

# --- through a proxy that the environment names, as libcurl reads it:
# the proxy, on this machine, resolves the name, so it is "localhost" here
proxy_port=$(python3 -c \
  'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'Port %d\nListen 127.0.0.1\nAllow 127.0.0.1\nLogFile "%s"\nLogLevel Connect\n' \
  "$proxy_port" "$work/proxy.log" >"$work/proxy.conf"
tinyproxy -d -c "$work/proxy.conf" >/dev/null 2>&1 &
proxy=$!
trap 'kill "$proxy" 2>/dev/null; exec {double_input}>&-; rm -rf "$work"' EXIT
(
  cd "$double" &&
    openssl req -newkey rsa:2048 -nodes -keyout named.key -out named.csr -subj "/CN=localhost" \
      2>/dev/null &&
    openssl x509 -req -in named.csr -CA authority.pem -CAkey authority.key -CAcreateserial \
      -out named.pem -days 2 2>/dev/null
) || fail "making the certificate for localhost"
exec {named_input}> >(exec python3 "$source/tests/doubles/price_services.py" "$double" \
  --certificate named >"$double/named.port")
for _ in $(seq 100); do
  [[ -s $double/named.port ]] && grep -q . "$work/proxy.log" 2>/dev/null && break
  sleep 0.1
done
named=https://localhost:$(head -1 "$double/named.port")
in_root HOME=/ HTTPS_PROXY="http://127.0.0.1:$proxy_port" VY_FIAT_API_BASE_URL="$named" \
  VY_TICKER_API_BASE_URL="$named" "$chroot" "$empty" /bin/vy
expect_report "the report in an empty root, through a proxy"
grep -q "CONNECT localhost:" "$work/proxy.log" || fail "the report went past the proxy"
exec {named_input}>&-

# --- the authority where Alpine keeps it, and nothing at Fedora's path
rm -r "$empty/etc/pki"
mkdir -p "$empty/etc/ssl"
cp "$double/authority.pem" "$empty/etc/ssl/cert.pem"
run_empty
expect_report "the report in an empty root, the authority at Alpine's path"

# --- no authority at all
rm -r "$empty/etc/ssl"
run_empty
failure="Get \"$base/v3/latest?base_currency=USD&apikey=xxxxx&currencies=GBP\": found no certificate authorities where this system would keep them; name them with SSL_CERT_FILE or SSL_CERT_DIR"
[[ $status == 2 ]] || fail "the report without authorities: status $status"
grep -qxF "panic: $failure" "$work/err" ||
  fail "the report without authorities: stderr: $(cat "$work/err")"

# --- Debian 11, whose C library (2.31) is older than vy's
old_root=$(bash "$source/tests/packages/debian_root.sh") || fail "making a Debian 11 root"
debian=$work/debian-11
mkdir "$debian"
tar -xf "$old_root" -C "$debian" || fail "unpacking the Debian 11 root"
lay_out "$debian" /usr/local/bin/vy
cp "$double/authority.pem" "$debian/authority.pem"
run_debian() {
  in_root HOME=/root PATH=/usr/local/bin:/usr/bin:/bin SSL_CERT_FILE=/authority.pem \
    "$chroot" "$debian" vy "$@"
}
expect_commands "on Debian 11" run_debian

finish "the static vy ran in an empty root and on Debian 11"
