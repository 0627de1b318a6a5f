#!/usr/bin/env bash
# Builds the libFuzzer targets of the "fuzz" preset and runs them briefly, side by side:
# as many targets at a time as the machine has cores (ZR_FUZZ_JOBS to change that), each
# for its own time with its own corpus. Every target that a tests/fuzz/<name>/ folder
# declares with zr_add_fuzz_target is listed in build/fuzz/fuzz_targets.txt and run here
# (or only the ones named); a folder corpus/ next to its sources is used as seed corpus
# when present. Exits non-zero only when a target reports a finding (crash, sanitizer
# report, leak, timeout, out of memory) or when a target does not configure or build;
# only a missing clang-14 skips the run (install-deps installs it).
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   each target for SECONDS (default 20)
#        scripts/fuzz.sh --long S [TARGET...]    each target for S seconds (hours: S=3600
#                                                and more); the corpus each run grows stays
#                                                in build/fuzz/fuzz_runs/<name>
# At the end every target's executions, executions per second and peak memory are
# printed (libFuzzer's stat::number_of_executed_units, average_exec_per_sec, peak_rss_mb).
set -uo pipefail
cd "$(dirname "$0")/.."
secs="${ZR_FUZZ_SECONDS:-20}"
if [ "${1:-}" = "--long" ]; then
  [[ "${2:-}" =~ ^[0-9]+$ ]] || { echo "usage: scripts/fuzz.sh --long SECONDS [TARGET...]"; exit 2; }
  secs=$2; shift 2
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  secs=$1; shift
fi
wanted=("$@")
if ! command -v clang-14 >/dev/null 2>&1; then
  echo "== fuzz: clang-14 not found, skipped"; exit 0
fi
echo "== fuzz: configure"
if ! cmake --preset fuzz >/tmp/zr_fuzz_configure.log 2>&1; then
  echo "== fuzz: configure failed (see /tmp/zr_fuzz_configure.log)"; exit 1
fi
list=build/fuzz/fuzz_targets.txt
[ -s "$list" ] || { echo "== fuzz: no fuzz targets"; exit 0; }

declare -A path_of=()
names=()
while read -r name path; do
  [ -n "$name" ] || continue
  path_of[$name]=$path
  names+=("$name")
done <"$list"
if [ ${#wanted[@]} -gt 0 ]; then
  for n in "${wanted[@]}"; do
    [ -n "${path_of[$n]:-}" ] || { echo "== fuzz: no target $n (see $list)"; exit 2; }
  done
  names=("${wanted[@]}")
fi

found=0
echo "== fuzz: build ${#names[@]} targets"
if ! cmake --build build/fuzz --target "${names[@]}" -j "${ZR_FUZZ_JOBS:-$(nproc)}" -- -k 0 \
     >/tmp/zr_fuzz_build.log 2>&1; then
  ok=()
  for n in "${names[@]}"; do
    if cmake --build build/fuzz --target "$n" >"/tmp/zr_fuzz_build_$n.log" 2>&1; then
      ok+=("$n")
    else
      echo "== fuzz: $n does not build (see /tmp/zr_fuzz_build_$n.log)"; found=1
    fi
  done
  names=("${ok[@]}")
fi

# One target's run in its own folder; its log is build/fuzz/fuzz_runs/<name>/log.txt.
run_one() {
  local name=$1 path=$2 work=build/fuzz/fuzz_runs/$1 src seeds=()
  src=$(grep -rl "zr_add_fuzz_target($name\b" tests/fuzz --include CMakeLists.txt | head -1)
  mkdir -p "$work/corpus"
  [ -n "$src" ] && [ -d "$(dirname "$src")/corpus" ] && seeds=("$PWD/$(dirname "$src")/corpus")
  rm -f "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "$work"/slow-unit-*
  (cd "$work" && "$path" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 corpus "${seeds[@]}" >log.txt 2>&1)
  echo $? >"$work/rc"
}

jobs="${ZR_FUZZ_JOBS:-$(nproc)}"
echo "== fuzz: ${#names[@]} targets for ${secs}s each, $jobs at a time"
running=0
for n in "${names[@]}"; do
  if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
  run_one "$n" "${path_of[$n]}" &
  running=$((running + 1))
done
wait

stat_of() { grep -h "^stat::$1:" "$2" | tail -1 | awk '{print $2}'; }
printf '   %-28s %12s %8s %9s\n' target executions exec/s peak_MB
for n in "${names[@]}"; do
  work=build/fuzz/fuzz_runs/$n
  rc=$(cat "$work/rc" 2>/dev/null || echo 1)
  printf '   %-28s %12s %8s %9s\n' "$n" "$(stat_of number_of_executed_units "$work/log.txt")" \
    "$(stat_of average_exec_per_sec "$work/log.txt")" "$(stat_of peak_rss_mb "$work/log.txt")"
  [ "$rc" -eq 0 ] && continue
  unit=$(grep -ho "Test unit written to .*" "$work/log.txt" | tail -1 | sed 's/Test unit written to //')
  if [ -n "$unit" ] || ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* >/dev/null 2>&1; then
    [ -n "$unit" ] || unit=$(cd "$work" && ls crash-* leak-* timeout-* oom-* 2>/dev/null | head -1)
    case "$unit" in /*) ;; *) unit=$work/${unit#./} ;; esac
    echo "== fuzz: FINDING in $n (exit $rc): input $unit, log $work/log.txt"
    grep -m1 -E "^==[0-9]+==ERROR|^SUMMARY|deadly signal|out-of-memory|timeout after" "$work/log.txt" | sed 's/^/     /'
    # The first frames of the report and the input itself, so that a finding on another
    # machine can be reproduced from this log alone (the hex written back to a file,
    # e.g. with `xxd -r -p`, and given to the target as its argument).
    grep -m8 -E "^ +#[0-9]+ " "$work/log.txt" | sed 's/^ */     /'
    if [ -f "$unit" ]; then
      echo "     input ($(stat -c %s "$unit") bytes, hex, first 4096):"
      head -c 4096 "$unit" | od -An -v -tx1 | tr -d ' \n' | fold -w 64 | sed 's/^/     /'; echo
    fi
    found=1
  else
    echo "== fuzz: $n did not run (exit $rc, no test unit), see $work/log.txt"
    tail -n 3 "$work/log.txt" | sed 's/^/     /'
  fi
done
[ $found -eq 0 ] && echo "== fuzz: no findings"
exit $found
