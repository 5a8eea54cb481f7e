#!/usr/bin/env bash
# Configures (once, or again when cmake arguments are given) and builds Ferry in build/ with
# Ninja. Extra arguments go to cmake; FERRY_TARGETS names what to build (default: everything).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${FERRY_BUILD_DIR:-build}
if [ ! -f "$dir/build.ninja" ] || [ $# -gt 0 ]; then
  echo "build: configuring $dir/" >&2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
fi
echo "build: compiling in $dir/ (the first build takes a few minutes)" >&2
ninja -C "$dir" ${FERRY_TARGETS:-}
