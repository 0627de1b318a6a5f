#!/usr/bin/env bash
# Builds the libFuzzer targets of the "fuzz" preset and runs each one briefly.
# Every target that a tests/fuzz/<name>/ folder declares with zr_add_fuzz_target is
# listed in build/fuzz/fuzz_targets.txt and run here; a folder corpus/ next to its
# sources is used as seed corpus when present. Exits non-zero only when a target
# reports a finding (crash, sanitizer report, leak, timeout) or when a target does not
# configure or build; only a missing clang-14 skips the run (install-deps installs it).
# Usage: scripts/fuzz.sh [seconds per target, default 20]
#        scripts/fuzz.sh --long S    each target for S seconds (hours: S=3600 and more); the
#                                    corpus each run grows stays in build/fuzz/fuzz_runs/<name>
# Every target's executions are printed at its end ("stat::number_of_executed_units").
set -uo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--long" ]; then
  [ -n "${2:-}" ] || { echo "usage: scripts/fuzz.sh --long SECONDS"; exit 2; }
  set -- "$2"
fi
secs="${1:-${ZR_FUZZ_SECONDS:-20}}"
if ! command -v clang-14 >/dev/null 2>&1; then
  echo "== fuzz: clang-14 not found, skipped"; exit 0
fi
echo "== fuzz: configure"
if ! cmake --preset fuzz >/tmp/zr_fuzz_configure.log 2>&1; then
  echo "== fuzz: configure failed (see /tmp/zr_fuzz_configure.log)"; exit 1
fi
list=build/fuzz/fuzz_targets.txt
[ -s "$list" ] || { echo "== fuzz: no fuzz targets"; exit 0; }
found=0
while read -r name path; do
  [ -n "$name" ] || continue
  if ! cmake --build build/fuzz --target "$name" -j "$(nproc)" >"/tmp/zr_fuzz_build_$name.log" 2>&1; then
    echo "== fuzz: $name does not build (see /tmp/zr_fuzz_build_$name.log)"; found=1; continue
  fi
  src=$(grep -rl "zr_add_fuzz_target($name\b" tests/fuzz --include CMakeLists.txt | head -1)
  work=build/fuzz/fuzz_runs/$name
  mkdir -p "$work/corpus"
  seeds=()
  [ -n "$src" ] && [ -d "$(dirname "$src")/corpus" ] && seeds=("$(dirname "$src")/corpus")
  echo "== fuzz: $name for ${secs}s"
  rm -f "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "$work"/slow-unit-*
  (cd "$work" && "$path" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 corpus "${seeds[@]/#/$OLDPWD/}" >log.txt 2>&1)
  rc=$?
  grep -h "stat::number_of_executed_units" "$work/log.txt" | sed "s/^/   $name: /"
  tail -n 3 "$work/log.txt"
  if [ $rc -ne 0 ]; then
    if ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* >/dev/null 2>&1 \
       || grep -q "Test unit written to" "$work/log.txt"; then
      echo "== fuzz: FINDING in $name (exit $rc), see $work/log.txt and the test unit there"
      found=1
    else
      echo "== fuzz: $name did not run (exit $rc, no test unit), see $work/log.txt"
    fi
  fi
done <"$list"
exit $found
