#!/usr/bin/env bash
# Sets up a fresh machine, builds Ferry and runs the bundled demo program: a packed Linux
# executable made from examples/demo.lst.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "demo: setting up, then building only ferry and the demo program"
scripts/setup.sh demo
if [ ! -f build/build.ninja ]; then
  FERRY_TARGETS=examples/demo scripts/build.sh -DFERRY_TESTS=OFF >/dev/null
else
  FERRY_TARGETS=examples/demo scripts/build.sh >/dev/null
fi
echo "demo: running build/examples/demo"
exec build/examples/demo "$@"
