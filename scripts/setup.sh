#!/usr/bin/env bash
# Installs the Debian packages Ferry needs: with `demo`, only what building and running the
# demo takes; without an argument, everything building, testing and benchmarking needs.
# Safe to run again: packages already present are left alone and apt is only asked when
# something is missing.
set -euo pipefail

demo_packages=(build-essential cmake ninja-build libffi-dev libsqlite3-dev libcups2-dev)
packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-dev            # the fuzz target and the sanitizer build
  libgtest-dev libgmock-dev libbenchmark-dev
  libffi-dev
  libcups2-dev                     # printer text output
  libsqlite3-dev                   # the registry object's store
  python3                          # the program-test driver and the benchmark script
  tmux                             # terminal tests under a real pseudo-terminal
  lua5.4                           # the benchmark peer
  qt6-base-dev                     # the desktop module (windows, controls, canvases)
  fonts-dejavu-core fonts-liberation2  # pinned fonts: the desktop tests' pictures
  xvfb xauth xdotool               # the end-to-end test on a real X server
  scdoc                            # the man page ferry(1)
)

[ "${1:-}" = demo ] && packages=("${demo_packages[@]}")
echo "setup: checking ${#packages[@]} Debian packages"
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
