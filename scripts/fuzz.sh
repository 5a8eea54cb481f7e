#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with the sanitizers) in build-fuzz/ and runs each for
# the given number of seconds (default 60), starting from the program tests' images:
# fuzz_image (no input may crash the runtime) and fuzz_compare (the interpreter alone and
# the compiled-code table must give the same output, error and position).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/setup.sh
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERRY_FUZZ=ON
fi
ninja -C build-fuzz fuzz_image fuzz_compare ferry
corpus=build-fuzz/corpus
mkdir -p "$corpus"
for listing in tests/programs/*/*.lst examples/*.lst bench/ferry/*.lst; do
  name=$(echo "$listing" | tr '/' '_')
  build-fuzz/ferry asm "$listing" -o "$corpus/$name.fry" 2>/dev/null && head -c -4 "$corpus/$name.fry" > "$corpus/$name" || true
  rm -f "$corpus/$name.fry"
done
# Any undefined behaviour aborts, so the fuzzer keeps the input that caused it.
ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1 \
  build-fuzz/fuzz_image -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
  -dict=tests/fuzz/ferry.dict -print_final_stats=1 "$corpus" tests/fuzz/regressions
ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 build-fuzz/fuzz_compare -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
  -dict=tests/fuzz/ferry.dict -print_final_stats=1 "$corpus" tests/fuzz/regressions
