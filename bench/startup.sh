#!/usr/bin/env bash
# Start-up cost of vy against a trivial C++ program that reads one file, and
# against the same trivial program linked with libcurl (what linking the
# HTTPS stack at start would cost). Prints hyperfine's table and ratios.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh" tests >&2
binary=$(bash "$root/tools/build.sh")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
cat > "$work/trivial.cc" <<'CC'
#include <fstream>
#include <iostream>
#include <sstream>
int main(int, char** argv) {
  std::ifstream file(argv[1]);
  std::stringstream text;
  text << file.rdbuf();
  std::cout << text.str().size() << "\n";
}
CC
cat > "$work/trivial_curl.cc" <<'CC'
#include <curl/curl.h>
#include <fstream>
#include <iostream>
#include <sstream>
int main(int, char** argv) {
  std::ifstream file(argv[1]);
  std::stringstream text;
  text << file.rdbuf();
  std::cout << text.str().size() << " " << (curl_version() != nullptr) << "\n";
}
CC
g++ -O2 -o "$work/trivial" "$work/trivial.cc"
g++ -O2 -o "$work/trivial_curl" "$work/trivial_curl.cc" -lcurl

export HOME="$work/home"
"$binary" --help >/dev/null  # the first run writes the profile
profile="$HOME/vy/profile.json"

hyperfine -N --warmup 20 --min-runs 200 \
  --command-name "trivial program reading one file" "$work/trivial $profile" \
  --command-name "vy --help" "$binary --help" \
  --command-name "vy get (a local command)" "$binary get" \
  --command-name "trivial program linked with libcurl" "$work/trivial_curl $profile"
