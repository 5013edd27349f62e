#!/usr/bin/env bash
# Sets up and runs every test, with warnings as errors: the layout of the
# C++ files and the includes between the folders of src/, the suite in a
# release build, vy.exe and its tests under Wine, vy for 64-bit ARM and
# its tests under qemu, the static vy of the tarballs and the end-to-end
# cases against it, the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, each fuzzer for a bounded time under both
# sanitizers, then the release of the committed HEAD, made twice to prove
# it reproducible, each artifact tried.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"  # where cmake and ctest find CMakePresets.json
fuzz_seconds=${VY_FUZZ_SECONDS:-60}

# Each step's heading tells when it started, so a log shows what took long.
step() { printf '\n=== %s (%s)\n' "$*" "$(date -u +%T)"; }

step "set-up: what the tests need, from Debian's packages"
bash "$root/tools/setup.sh" tests

step "the C++ files laid out as .clang-format says, and including as HACKING.md's map says"
bash "$root/tools/check-format.sh"
bash "$root/tools/check-layers.sh"

step "release build and tests"
# The end-to-end cases are built to run against vy.exe and the arm64 vy
# too; those runs wait for the steps that make them.
cmake --preset tests >/dev/null
cmake --build --preset tests
ctest --preset tests

step "Windows: vy.exe and its unit and end-to-end tests, cross-built and run under Wine"
# The unit tests of every folder but docs/, whose output is made on the
# build machine only, and the smoke test; CMake labels them "wine".
cmake --preset windows-tests >/dev/null
cmake --build --preset windows-tests
ctest --preset windows-tests
# The end-to-end cases, run from the build machine against vy.exe.
ctest --preset tests-under-wine

step "64-bit ARM: vy and its unit and end-to-end tests, cross-built and run under qemu"
cmake --preset arm64-tests >/dev/null
cmake --build --preset arm64-tests
ctest --preset arm64-tests
# The end-to-end cases, run from the build machine against the arm64 vy.
ctest --preset tests-under-qemu

step "the tarballs' static vy, with its own HTTPS stack, and the end-to-end cases against it"
stack=$(bash "$root/packaging/linux/static_https_stack.sh" amd64 \
  "${VY_STATIC_HTTPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vy/static-https-stack}")
cmake --preset static -DVY_STATIC_HTTPS_STACK="$stack" >/dev/null
cmake --build --preset static
ctest --preset tests-against-static

step "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize

step "fuzzers, ${fuzz_seconds}s each"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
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
