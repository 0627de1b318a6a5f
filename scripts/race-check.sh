#!/usr/bin/env bash
# Race check of the threaded tests: every test binary that carries the ctest label `race`
# runs under valgrind's Helgrind, which reports conflicting accesses of host threads that
# no lock orders, lock-order inversions and misuse of the thread interfaces. The binaries
# run side by side (ZR_RACE_JOBS at a time, default one per core); a binary with several
# tests is cut into shards (GoogleTest's sharding, at most ZR_RACE_SHARDS, one per test)
# so that one long binary does not hold up the end. Any report,
# or any failing test, fails the check; scripts/helgrind.supp holds the only suppressions,
# each a named false positive with the reason beside it.
# Usage: scripts/race-check.sh [BUILD_DIR, default build/race: preset race, the marks compiled in]
# scripts/race-pending.txt names the binaries whose reports are still being sorted out
# (each with the places reported): their reports are printed but do not fail the check
# until they are mended or named as false positives; a failing test in them still fails.
# ZR_RACE_TIMEOUT (seconds, default 240): a shard that runs longer is stopped; that fails
# the check unless its binary is pending.
# ZR_RACE_SKIP: tests left out under Helgrind because they take far too long there (each
# with its reason below); they run in the normal test stage as always.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/race}"
jobs="${ZR_RACE_JOBS:-$(nproc)}"
shards="${ZR_RACE_SHARDS:-4}"
out="$build/race"
# ThreadedServiceTest.TwoTasksRaiseWhileTheBackgroundReloads: some 400,000 suppressed
# atomic accesses make it run for more than a quarter of an hour under Helgrind.
limit="${ZR_RACE_TIMEOUT:-240}"
skip="${ZR_RACE_SKIP:-ThreadedServiceTest.TwoTasksRaiseWhileTheBackgroundReloads}"
pending=" $( { sed -e 's/#.*//' scripts/race-pending.txt 2>/dev/null || true; } | tr -s ' \n' ' ') "
rm -rf "$out"; mkdir -p "$out"

# The binaries of the label and the folder each runs in, from ctest's own list.
ctest --test-dir "$build" -L race --show-only=json-v1 >"$out/tests.json"
python3 - "$out/tests.json" >"$out/binaries.txt" <<'EOF'
import json, sys
seen, tests = {}, {}
for t in json.load(open(sys.argv[1]))["tests"]:
    cwd = next((p["value"] for p in t.get("properties", []) if p["name"] == "WORKING_DIRECTORY"), ".")
    seen.setdefault(t["command"][0], cwd)
    tests[t["command"][0]] = tests.get(t["command"][0], 0) + 1
for exe, cwd in sorted(seen.items(), key=lambda kv: (-tests[kv[0]], kv[0])):  # the longest first
    print(exe, cwd, tests[exe])
EOF
count=$(wc -l <"$out/binaries.txt")
[ "$count" -gt 0 ] || { echo "race check: no test carries the label race"; exit 1; }
echo "race check: $count binaries under Helgrind, up to $shards shards each, $jobs at a time"

# One shard of one binary: its log is $out/<binary>.<shard>.log, its exit code beside it.
# Valgrind runs one thread at a time; --fair-sched=yes hands the turn on in order, so a
# test thread that yields while it waits for another cannot keep taking the turn back
# (with many shards side by side such waits otherwise starved the other thread).
run_shard() {
  local exe=$1 cwd=$2 shard=$3 total=$4 log
  log="$out/$(basename "$exe").$shard"
  (cd "$cwd" && GTEST_TOTAL_SHARDS=$total GTEST_SHARD_INDEX=$shard \
     timeout -k 10 "$limit" valgrind --tool=helgrind --fair-sched=yes --error-exitcode=99 --exit-on-first-error=no \
       --suppressions="$OLDPWD/scripts/helgrind.supp" --num-callers=30 \
       "$exe" --gtest_brief=1 --gtest_filter="-${skip//,/:}" >"$OLDPWD/$log.log" 2>&1)
  echo $? >"$log.rc"
}
export -f run_shard
export out skip limit
# A binary's shards: one per test, at most $shards.
shards_of() { echo $(($1 < shards ? $1 : shards)); }
while read -r exe cwd n; do
  total=$(shards_of "$n")
  for ((s = 0; s < total; s++)); do echo "$exe $cwd $s $total"; done
done <"$out/binaries.txt" | xargs -P "$jobs" -L 1 bash -c 'run_shard "$@"' _

failed=0
while read -r exe cwd n; do
  name=$(basename "$exe")
  for ((s = 0; s < $(shards_of "$n"); s++)); do
    rc=$(cat "$out/$name.$s.rc")
    [ "$rc" -eq 0 ] && continue
    waits=0
    { [ "$rc" -eq 99 ] || [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; } && [[ "$pending" == *" $name "* ]] && waits=1
    [ $waits -eq 1 ] || failed=1
    if [ "$rc" -eq 99 ]; then
      [ $waits -eq 1 ] && echo "race check: $name is in scripts/race-pending.txt, its reports do not fail the check yet"
      echo "race check: Helgrind reports in $name (shard $s), $(grep -o "ERROR SUMMARY: .*" \
        "$out/$name.$s.log"), see $out/$name.$s.log; the places reported most:"
      # Each report's kind and its first frame in a source file of ours (.c, .cpp), counted.
      awk '/^==[0-9]+== [A-Z][a-z].*(data race|lock order|unlocked|pthread_)/ {
             kind = $0; sub(/^==[0-9]+== /, "", kind); sub(/ at 0x[0-9A-F]+.*/, "", kind); sub(/ by thread.*/, "", kind)
             want = 1; next }
           want && /^==[0-9]+== +(at|by) 0x.*\.(c|cpp):[0-9]+\)$/ {
             place = $0; sub(/^.*: /, "", place); print kind ": " place; want = 0 }
           /^==[0-9]+== *$/ { want = 0 }' \
        "$out/$name.$s.log" | sort | uniq -c | sort -rn | head -n 8 | sed 's/^/   /'
    elif [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
      echo "race check: $name (shard $s) stopped after $limit s$([ $waits -eq 1 ] && echo ", pending"), see $out/$name.$s.log"
    else
      echo "race check: $name (shard $s) failed with exit $rc, see $out/$name.$s.log"
      grep -E "^\[  FAILED  \]" "$out/$name.$s.log" | head -n 10 | sed 's/^/   /' || true
    fi
  done
done <"$out/binaries.txt"
[ $failed -eq 0 ] && echo "race check: no reports in $count binaries but those of scripts/race-pending.txt"
exit $failed
