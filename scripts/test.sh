#!/usr/bin/env bash
# Builds everything and runs every check: the normal build and its tests (among them the
# alarm page's browser check in headless Chromium), the race check of the threaded tests
# under Helgrind (scripts/race-check.sh), the sanitizer build, the 32-bit ARM cross build
# with its tests under user-mode emulation, and the fuzzers briefly, side by side
# (scripts/fuzz.sh). Installs missing Debian packages first, Chromium among them.
# Prints each stage's time at the end.
# Usage: scripts/test.sh [--quick]   --quick: the normal build and its tests only, without
#                                    Chromium (the browser check is then skipped)
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac
jobs=$(nproc)
times=()
stage_start=0
begin() { echo "== $1"; stage_name=$1; stage_start=$SECONDS; }
end() { times+=("$(printf '%-22s %4ds' "$stage_name" $((SECONDS - stage_start)))"); }
summary() {
  echo "== stage times"
  printf '   %s\n' "${times[@]}"
  echo "   total                  $((SECONDS))s"
}
trap 'summary' EXIT

begin "packages"
if [ $quick -eq 1 ]; then
  bash scripts/install-deps.sh
  echo "   --quick: Chromium is not installed, the alarm page's browser check is skipped where it is missing"
else
  bash scripts/install-deps.sh --browser
  # The browser check fails rather than skips: a full run includes it.
  export ZR_BROWSER_REQUIRED=1
fi
bash scripts/check-includes.sh
end

presets=(default asan arm)
[ $quick -eq 1 ] && presets=(default)
for p in "${presets[@]}"; do
  begin "build ($p)"
  cmake --preset "$p" >/dev/null
  cmake --build --preset "$p" -j "$jobs"
  end
  begin "test ($p)"
  ctest --preset "$p" -j "$jobs"
  end
  if [ "$p" = default ] && [ $quick -eq 0 ]; then
    begin "race (Helgrind)"
    bash scripts/race-check.sh build/default
    end
  fi
done
[ $quick -eq 1 ] && exit 0
begin "fuzz"
bash scripts/fuzz.sh
end
