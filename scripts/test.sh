#!/usr/bin/env bash
# Builds everything and runs every check: the normal build and its tests (among them the
# alarm page's browser check in headless Chromium), the race check of the threaded tests
# under Helgrind (scripts/race-check.sh), the sanitizer build, the 32-bit ARM cross build
# with its tests under user-mode emulation, and the fuzzers briefly, side by side
# (scripts/fuzz.sh). Installs missing Debian packages first, Chromium among them.
# Prints each stage's time at the end.
# Usage: scripts/test.sh [--quick] [-j N]
#   --quick: the normal build and its tests only, without Chromium (the browser check is
#            then skipped)
#   -j N:    build and test with N jobs (default: the number of cores)
set -uo pipefail
cd "$(dirname "$0")/.."
quick=0
jobs=$(nproc)
usage() { echo "usage: scripts/test.sh [--quick] [-j N]" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1; shift ;;
    -j) [ $# -ge 2 ] || usage; jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    *) usage ;;
  esac
done
case "$jobs" in
  ''|*[!0-9]*|0) echo "scripts/test.sh: -j needs a whole number above 0, not \"$jobs\"" >&2; exit 2 ;;
esac
# Every stage runs even when one before it failed (a failed build skips its own tests);
# the run fails at the end, naming the failed stages, and prints each stage's time.
times=()
failed=()
stage() {  # stage NAME COMMAND...: runs COMMAND as one stage
  local name=$1 start=$SECONDS rc=0
  shift
  echo "== $name"
  "$@" || rc=$?
  local mark=ok
  [ $rc -eq 0 ] || { mark="FAILED (exit $rc)"; failed+=("$name"); }
  times+=("$(printf '%-18s %5ds  %s' "$name" $((SECONDS - start)) "$mark")")
  return $rc
}
summary() {
  echo "== stage times"
  printf '   %s\n' "${times[@]}"
  printf '   %-18s %5ds\n' total "$SECONDS"
  if [ ${#failed[@]} -gt 0 ]; then echo "== FAILED: ${failed[*]}"; else echo "== all stages passed"; fi
}
trap summary EXIT

packages() {
  if [ $quick -eq 1 ]; then
    bash scripts/install-deps.sh
    echo "   --quick: Chromium is not installed here; where it is missing the browser check is skipped"
  else
    bash scripts/install-deps.sh --browser
  fi
  bash scripts/check-includes.sh
}
# Packages missing: nothing else can run.
stage packages packages || exit 1
# A full run includes the browser check: it fails rather than skips without Chromium.
[ $quick -eq 1 ] || export ZR_BROWSER_REQUIRED=1

build() { cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"; }
# The race check runs in its own build (preset race: the race checker's marks compiled
# in, which the other builds do not pay), of the race-labelled test binaries only.
race() { build race && ZR_RACE_JOBS="$jobs" bash scripts/race-check.sh build/race; }
presets=(default asan arm)
[ $quick -eq 1 ] && presets=(default)
for p in "${presets[@]}"; do
  if stage "build ($p)" build "$p"; then
    stage "test ($p)" ctest --preset "$p" -j "$jobs" || true
    if [ "$p" = default ] && [ $quick -eq 0 ]; then
      stage "race (Helgrind)" race || true
    fi
  fi
done
[ $quick -eq 1 ] || ZR_FUZZ_JOBS="$jobs" stage fuzz bash scripts/fuzz.sh || true
[ ${#failed[@]} -eq 0 ]
