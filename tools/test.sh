#!/usr/bin/env bash
# Sets up and runs every test, with warnings as errors: the suite in a
# release build, vy.exe and its tests under Wine, the suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, each fuzzer for a
# bounded time under both sanitizers, then the release of the committed
# HEAD, made twice to prove it reproducible, each artifact tried.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fuzz_seconds=${VY_FUZZ_SECONDS:-60}

bash "$root/tools/setup.sh" tests

step() { printf '\n=== %s\n' "$*"; }

step "release build and tests"
# The end-to-end cases are built to run against vy.exe too; those runs wait
# for the Windows step, which makes it.
cmake -S "$root" -B "$root/build-tests" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVY_TESTS=ON \
  -DVY_WERROR=ON -DVY_WINDOWS_EXE="$root/build-windows/vy.exe" >/dev/null
cmake --build "$root/build-tests" -j2
ctest --test-dir "$root/build-tests" -j2 --output-on-failure --label-exclude '^wine$'

step "Windows: vy.exe and its unit and end-to-end tests, cross-built and run under Wine"
cmake -S "$root" -B "$root/build-windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DVY_WERROR=ON >/dev/null
# The unit tests of every folder but docs/, whose output is made on the
# build machine only, and the smoke test; CMake labels them "wine".
cmake --build "$root/build-windows" -j2 --target wine_tests
ctest --test-dir "$root/build-windows" -j2 --output-on-failure --label-regex '^wine$'
# The end-to-end cases, run from the build machine against vy.exe.
ctest --test-dir "$root/build-tests" -j2 --output-on-failure --label-regex '^wine$'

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

step "the release: made twice from HEAD and compared, each artifact tried as its user would"
bash "$root/tests/packages/release_test.sh" "$root"

step "all tests passed"
