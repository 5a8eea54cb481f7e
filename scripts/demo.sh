#!/usr/bin/env bash
# Sets up a fresh machine, builds Ferry and runs the bundled demo program: a packed Linux
# executable made from examples/demo.lst.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh >/dev/null
exec build/examples/demo "$@"
