#!/usr/bin/env bash
# Makes the certificates of the price services double (price_services.py)
# in a directory: a test authority (authority.pem), the double's own
# certificate signed by it (server.pem, server.key), an authority that
# signed nothing the double shows (other-authority.pem), and a directory
# of authorities hashed for lookup that holds the first (authorities/).
#
# The double's certificate names its address, 127.0.0.1 unless another is
# given, in its common name alone: Wine's certificate check matches no
# address in subjectAltName, and libcurl falls back to the common name when
# there is none. The keys are RSA,
# since Wine was seen to refuse a chain of EC keys now and then.
#
#   make_certificates.sh <directory> [<address>]
set -euo pipefail
cd "$1"
address=${2:-127.0.0.1}
key=(-newkey rsa:2048 -nodes -days 2)
openssl req -x509 "${key[@]}" -keyout authority.key -out authority.pem \
  -subj "/CN=vy test authority" 2>/dev/null
openssl req -x509 "${key[@]}" -keyout other-authority.key -out other-authority.pem \
  -subj "/CN=vy other authority" 2>/dev/null
openssl req "${key[@]}" -keyout server.key -out server.csr -subj "/CN=$address" 2>/dev/null
printf 'extendedKeyUsage=serverAuth\n' >server.ext
openssl x509 -req -in server.csr -CA authority.pem -CAkey authority.key -CAcreateserial \
  -days 2 -out server.pem -extfile server.ext 2>/dev/null
mkdir authorities
cp authority.pem authorities/
openssl rehash authorities
