#!/usr/bin/env bash
# Include rules that the compiler does not enforce. The libraries (framework/, components/,
# motion/) are built for the controller, which has none of the simulation's controls:
# they include no header under platform/include/zr/sim/ (the controls that only tests,
# benchmarks and the runner call). Prints each offending line; fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
found=$(grep -rnE --include='*.[ch]' --include='*.[ch]pp' --include='*.cc' \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]zr/sim/' framework components motion || true)
if [ -n "$found" ]; then
  echo "simulation controls included by a library (only tests, benchmarks and the runner may):"
  echo "$found"
  exit 1
fi
echo "include rules: ok"
