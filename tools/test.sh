#!/usr/bin/env bash
# Sets up and runs every test, with warnings as errors: the suite in a
# release build, the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzzer for a bounded time under both
# sanitizers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fuzz_seconds=${VY_FUZZ_SECONDS:-60}

bash "$root/tools/setup.sh"

step() { printf '\n=== %s\n' "$*"; }

step "release build and tests"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVY_WERROR=ON >/dev/null
cmake --build "$root/build" -j2
ctest --test-dir "$root/build" -j2 --output-on-failure

step "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-sanitize" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVY_SANITIZE=ON -DVY_WERROR=ON >/dev/null
cmake --build "$root/build-sanitize" -j2
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-sanitize" -j2 --output-on-failure

step "fuzzers, ${fuzz_seconds}s each"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVY_SANITIZE=ON -DVY_FUZZ=ON -DVY_TESTS=OFF \
  -DVY_WERROR=ON >/dev/null
cmake --build "$root/build-fuzz" -j2
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$corpus/json" "$corpus/command_line"
if [[ -d "$root/../shared/testdata/jsontestsuite" ]]; then
  cp "$root/../shared/testdata/jsontestsuite/"* "$corpus/json/"
fi
"$root/build-fuzz/json_reader_fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 \
  -print_final_stats=1 "$corpus/json"
"$root/build-fuzz/command_line_fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 \
  -print_final_stats=1 "$corpus/command_line"

step "all tests passed"
