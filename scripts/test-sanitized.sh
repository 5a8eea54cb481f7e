#!/usr/bin/env bash
# Builds Ferry with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs
# the whole test suite there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ ! -f build-asan/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERRY_SANITIZE=ON
fi
echo "test-sanitized: building with the sanitizers in build-asan/"
ninja -C build-asan
echo "test-sanitized: running the whole suite"
cd build-asan
LSAN_OPTIONS=suppressions=$PWD/../tests/lsan.supp:print_suppressions=0 \
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j2
