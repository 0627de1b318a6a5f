#!/usr/bin/env bash
# Runs the demo application on the simulated controller: installs missing packages
# (scripts/install-deps.sh), configures and builds what the demo needs (preset default)
# and runs zrsim with examples/demo/zrsim.toml for a bounded number of cycles.
# Usage: scripts/demo.sh [zrsim options], e.g. scripts/demo.sh -c 500 -v
# The demo's files land in build/default/demo-data (device USER -> demo-data/USER); the
# motion log motion.csv is drawn as motion.svg beside it (scripts/plot_motion.py).
set -euo pipefail
cd "$(dirname "$0")/.."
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
cmake --build --preset default -j "$(nproc)" --target "${targets[@]}" >/dev/null
data=build/default/demo-data
echo "== running build/default/runtime/zrsim/zrsim examples/demo/zrsim.toml (data: $data)"
build/default/runtime/zrsim/zrsim -d "$data" "$@" examples/demo/zrsim.toml
# the motion log drawn beside it (X1 and X2 over time, the phases shaded)
if [ -f "$data/USER/motion.csv" ]; then
  /usr/bin/python3 scripts/plot_motion.py "$data/USER/motion.csv" "$data/USER/motion.svg"
fi
