#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with the sanitizers) in build-fuzz/ and runs them,
# starting from the program tests' listings and images.
#   scripts/fuzz.sh [SECONDS]        all targets in SECONDS (default 60): two fifths for the
#                                    runtime (fuzz_image: no input may crash it), one fifth each
#                                    for the comparison of the interpreter alone with the
#                                    compiled-code table (fuzz_compare), the listing assembler
#                                    (fuzz_listing) and the disassembler (fuzz_disassembler)
#   scripts/fuzz.sh --each SECONDS [TARGET...]
#                                    each named target (default: all four) for SECONDS, one
#                                    after another on one core — the long runs before a release
# FERRY_FUZZ_TIMEOUT=SECONDS sets the wall-clock time one input may take before it counts as a
# hang (default 10, twice that for the comparison, which runs each input twice); raise it
# when the machine is busy with other work, or slow inputs turn into false findings.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--each" ]; then
  each=${2:?--each needs a number of seconds}
  shift 2
  targets=("$@")
  [ ${#targets[@]} -gt 0 ] || targets=(fuzz_image fuzz_compare fuzz_listing fuzz_disassembler)
else
  seconds=${1:-60}
  share=$(( seconds / 5 > 0 ? seconds / 5 : 1 ))
  image_seconds=$(( seconds - 3 * share > 0 ? seconds - 3 * share : 1 ))
  targets=(fuzz_image fuzz_compare fuzz_listing fuzz_disassembler)
fi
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
listings=build-fuzz/corpus-listings
mkdir -p "$listings"
for listing in tests/programs/*/*.lst examples/*.lst; do
  cp "$listing" "$listings/$(echo "$listing" | tr '/' '_')"
done
# Any undefined behaviour aborts, so the fuzzer keeps the input that caused it.
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

timeout=${FERRY_FUZZ_TIMEOUT:-10}

run_target() {
  local target=$1 seconds=$2
  case "$target" in
    fuzz_image)
      echo "fuzz: the runtime for ${seconds}s"
      ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 build-fuzz/fuzz_image -max_total_time="$seconds" -timeout="$timeout" \
        -rss_limit_mb=4096 -dict=tests/fuzz/ferry.dict -print_final_stats=1 "$corpus" tests/fuzz/regressions ;;
    fuzz_compare)
      echo "fuzz: the interpreter against the compiled-code table for ${seconds}s"
      ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 build-fuzz/fuzz_compare -max_total_time="$seconds" -timeout="$(( timeout * 2 ))" \
        -rss_limit_mb=4096 -dict=tests/fuzz/ferry.dict -print_final_stats=1 "$corpus" tests/fuzz/regressions ;;
    fuzz_listing)
      echo "fuzz: the listing assembler for ${seconds}s"
      ASAN_OPTIONS=detect_leaks=0 build-fuzz/fuzz_listing -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
        -print_final_stats=1 "$listings" ;;
    fuzz_disassembler)
      echo "fuzz: the disassembler for ${seconds}s"
      ASAN_OPTIONS=detect_leaks=0 build-fuzz/fuzz_disassembler -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
        -dict=tests/fuzz/ferry.dict -print_final_stats=1 "$corpus" tests/fuzz/regressions ;;
    *) echo "fuzz: unknown target $target" >&2; exit 2 ;;
  esac
}

for target in "${targets[@]}"; do
  if [ -n "${each:-}" ]; then
    run_target "$target" "$each"
  elif [ "$target" = fuzz_image ]; then
    run_target "$target" "$image_seconds"
  else
    run_target "$target" "$share"
  fi
done
