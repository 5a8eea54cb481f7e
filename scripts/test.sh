#!/usr/bin/env bash
# Sets up a fresh machine, builds Ferry and runs the whole test suite (unit tests and program
# tests) with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh -DFERRY_TESTS=ON
echo "test: running the whole suite"
cd build
ctest --output-on-failure -j2
