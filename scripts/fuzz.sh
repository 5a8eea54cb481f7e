#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with the sanitizers) in build-fuzz/ and runs them for
# the given number of seconds in all (default 60), starting from the program tests' listings
# and images: two fifths for the runtime (fuzz_image: no input may crash it), one fifth each
# for the comparison of the interpreter alone with the compiled-code table (fuzz_compare),
# the listing assembler (fuzz_listing) and the disassembler (fuzz_disassembler).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
share=$(( seconds / 5 > 0 ? seconds / 5 : 1 ))
image_seconds=$(( seconds - 3 * share > 0 ? seconds - 3 * share : 1 ))
scripts/setup.sh
echo "fuzz: building the fuzz targets in build-fuzz/"
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERRY_FUZZ=ON
fi
ninja -C build-fuzz fuzz_image fuzz_compare fuzz_listing fuzz_disassembler ferry
corpus=build-fuzz/corpus
mkdir -p "$corpus"
for listing in tests/programs/*/*.lst examples/*.lst bench/ferry/*.lst; do
  name=$(echo "$listing" | tr '/' '_')
  build-fuzz/ferry asm "$listing" -o "$corpus/$name.fry" 2>/dev/null && head -c -4 "$corpus/$name.fry" > "$corpus/$name" || true
  rm -f "$corpus/$name.fry"
done
# Any undefined behaviour aborts, so the fuzzer keeps the input that caused it.
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
echo "fuzz: the runtime for ${image_seconds}s"
ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 build-fuzz/fuzz_image -max_total_time="$image_seconds" -timeout=10 -rss_limit_mb=4096 \
  -dict=tests/fuzz/ferry.dict -print_final_stats=1 "$corpus" tests/fuzz/regressions
echo "fuzz: the interpreter against the compiled-code table for ${share}s"
ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 build-fuzz/fuzz_compare -max_total_time="$share" -timeout=20 -rss_limit_mb=4096 \
  -dict=tests/fuzz/ferry.dict -print_final_stats=1 "$corpus" tests/fuzz/regressions

listings=build-fuzz/corpus-listings
mkdir -p "$listings"
for listing in tests/programs/*/*.lst examples/*.lst; do
  cp "$listing" "$listings/$(echo "$listing" | tr '/' '_')"
done
echo "fuzz: the listing assembler for ${share}s"
ASAN_OPTIONS=detect_leaks=0 build-fuzz/fuzz_listing -max_total_time="$share" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$listings"
echo "fuzz: the disassembler for ${share}s"
ASAN_OPTIONS=detect_leaks=0 build-fuzz/fuzz_disassembler -max_total_time="$share" -timeout=10 -rss_limit_mb=2048 \
  -dict=tests/fuzz/ferry.dict -print_final_stats=1 "$corpus" tests/fuzz/regressions
