#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, the sanitizer build, then the
# 32-bit ARM cross build with its tests under user-mode emulation, and the fuzzers briefly.
# Installs missing Debian packages first. Usage: scripts/test.sh [--quick] (normal build only)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-includes.sh
if command -v "${CHROMIUM:-chromium}" >/dev/null 2>&1; then
  echo "== chromium found: the alarm page's browser check runs"
else
  echo "== chromium not installed: the alarm page's browser check is skipped (scripts/install-deps.sh --browser)"
fi
jobs=$(nproc)
presets=(default asan arm)
[ "${1:-}" = "--quick" ] && presets=(default)
for p in "${presets[@]}"; do
  echo "== build ($p)"
  cmake --preset "$p" >/dev/null
  cmake --build --preset "$p" -j "$jobs"
  echo "== test ($p)"
  ctest --preset "$p" -j "$jobs"
done
[ "${1:-}" = "--quick" ] && exit 0
if [ -x scripts/fuzz.sh ]; then bash scripts/fuzz.sh; fi
