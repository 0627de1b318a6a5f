#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the sanitizer build.
# Installs missing Debian packages first. Usage: scripts/test.sh [--quick] (normal build only)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-includes.sh
jobs=$(nproc)
presets=(default asan)
[ "${1:-}" = "--quick" ] && presets=(default)
for p in "${presets[@]}"; do
  echo "== build ($p)"
  cmake --preset "$p" >/dev/null
  cmake --build --preset "$p" -j "$jobs"
  echo "== test ($p)"
  ctest --preset "$p" -j "$jobs"
done
if [ -x scripts/fuzz.sh ]; then bash scripts/fuzz.sh; fi
