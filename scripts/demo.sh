#!/usr/bin/env bash
# Runs the demo application on the simulated controller: installs missing packages
# (scripts/install-deps.sh), configures and builds what the demo needs (preset default)
# and runs zrsim with examples/demo/zrsim.toml for a bounded number of cycles.
# Usage: scripts/demo.sh [-j N] [zrsim options], e.g. scripts/demo.sh -j 4 -c 500 -v
#   -j N: build with N jobs (default: the number of cores); the other options go to zrsim
#   (build/default/runtime/zrsim/zrsim --help lists them).
# The demo's files land in build/default/demo-data (device USER -> demo-data/USER); the
# motion log motion.csv is drawn as motion.svg and motion.png beside it
# (scripts/plot_motion.py).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
case "${1:-}" in
  -j) [ $# -ge 2 ] || { echo "usage: scripts/demo.sh [-j N] [zrsim options]" >&2; exit 2; }
      jobs=$2; shift 2 ;;
  -j*) jobs=${1#-j}; shift ;;
esac
case "$jobs" in
  ''|*[!0-9]*|0) echo "scripts/demo.sh: -j needs a whole number above 0, not \"$jobs\"" >&2; exit 2 ;;
esac
# What the demo loads: the runner, the KsCom library, the NC manager, the device-controller
# library of its simulated drives, the motion library and the demo application.
targets=(zrsim demo_app KsCom Orv10man Orv10hxr Orv10_MC)
echo "== checking packages"
bash scripts/install-deps.sh
if [ ! -f build/default/build.ninja ]; then
  echo "== configuring (preset default)"
  cmake --preset default >/dev/null
fi
echo "== building ${targets[*]}"
cmake --build --preset default -j "$jobs" --target "${targets[@]}" >/dev/null
data=build/default/demo-data
echo "== running build/default/runtime/zrsim/zrsim examples/demo/zrsim.toml (data: $data)"
build/default/runtime/zrsim/zrsim -d "$data" "$@" examples/demo/zrsim.toml
# the motion log drawn beside it (the positions and the velocities over time, the phases
# shaded), as SVG and as PNG
if [ -f "$data/USER/motion.csv" ]; then
  /usr/bin/python3 scripts/plot_motion.py "$data/USER/motion.csv" "$data/USER/motion.svg" "$data/USER/motion.png"
fi
