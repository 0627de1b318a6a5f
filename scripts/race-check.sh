#!/usr/bin/env bash
# Race check of the threaded tests: every test binary that carries the ctest label `race`
# runs under valgrind's Helgrind, which reports conflicting accesses of host threads that
# no lock orders, lock-order inversions and misuse of the thread interfaces. The binaries
# run side by side (ZR_RACE_JOBS at a time, default one per core); a binary with several
# tests is cut into shards (GoogleTest's sharding, at most ZR_RACE_SHARDS, one per test)
# so that one long binary does not hold up the end.
#
# Every binary runs twice, in two passes with different interleavings of its threads.
# Valgrind runs one thread at a time and lets a thread that starts another run on until
# its time slice ends: in pass 1 the threads of a test begin in the order it starts them;
# in pass 2 scripts/race-yield-shim.c (built here, LD_PRELOAD) makes the starting thread
# hand the turn to the new one at once, so they begin in the other order, and the tests
# of a shard run shuffled (a fixed seed, so a report can be run again). Helgrind reports
# two accesses that nothing orders whenever both run, but what orders them depends on
# what the threads did in between (a lock taken by the other thread, an atomic flag read
# after it was set): a race that one interleaving hides behind an unrelated hand-over
# shows in the other.
#
# Any report, or any failing test, fails the check. scripts/helgrind.supp holds the
# suppressions, each a named false positive with the reason beside it. The motion
# libraries' atomic accessors (motion/include/orv10/orv_atomic.h, functions orv_atomic_*)
# are not suppressed there: a suppression matches the reporting access's stack only, so
# it would also hide a plain access that races with an accessor whenever Helgrind
# happens to report the accessor's side. Instead this script reads each log itself
# (Helgrind runs with --error-limit=no, so every report is printed): a data race whose
# access AND conflicting previous access ("This conflicts with a previous ...") both have
# an orv_atomic_* function as their innermost frame is an atomic against an atomic, which
# the language orders, and is only counted; every other report fails the check, a race
# whose conflicting access Helgrind no longer knows included. Helgrind prints one report
# per reporting stack and address (--cmp-race-err-addrs=yes): a plain access that meets an
# accessor at an address and stack that were already reported accessor against accessor
# is folded into that report; its own side's report (the plain access reporting) and the
# second pass cover it. Only the binaries of the motion family (tests/motion) run with
# --cmp-race-err-addrs=yes: the others use no such accessors, and there it would make
# every suppressed std::atomic access at a new address a report of its own to sort.
# Usage: scripts/race-check.sh [BUILD_DIR, default build/race: preset race, the marks compiled in]
# scripts/race-pending.txt names the binaries whose reports are still being sorted out
# (each with the places reported): their reports are printed but do not fail the check
# until they are mended or named as false positives; a failing test in them still fails.
# ZR_RACE_TIMEOUT (seconds, default 600): a shard that runs longer is stopped; that fails
# the check unless its binary is pending. A shard's time under Helgrind follows how often
# its threads' polling loops meet (Helgrind sorts every meeting of two accesses, the
# accessors' included), which varies widely from run to run: the cam-transition shard
# takes 5 s alone, 35 to 60 s on a machine loaded three times over, and once needed
# more than 240 s there. The limit is for a hung shard, not for a slow one.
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
limit="${ZR_RACE_TIMEOUT:-600}"
skip="${ZR_RACE_SKIP:-ThreadedServiceTest.TwoTasksRaiseWhileTheBackgroundReloads}"
pending=" $( { sed -e 's/#.*//' scripts/race-pending.txt 2>/dev/null || true; } | tr -s ' \n' ' ') "
rm -rf "$out"; mkdir -p "$out"
# the second pass's start order (32-bit, as the test binaries)
cc -m32 -O2 -shared -fPIC -o "$out/yield-shim.so" scripts/race-yield-shim.c -ldl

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
echo "race check: $count binaries under Helgrind, two passes, up to $shards shards each, $jobs at a time"

# One shard of one binary in one pass: its log is $out/<binary>.<shard>.p<pass>.log, its
# exit code beside it (99: Helgrind's reports, sorted below).
# Valgrind runs one thread at a time; --fair-sched=yes hands the turn on in order, so a
# test thread that yields while it waits for another cannot keep taking the turn back
# (with many shards side by side such waits otherwise starved the other thread).
run_shard() {
  local exe=$1 cwd=$2 shard=$3 total=$4 pass=$5 log
  local preload="" shuffle=() addrs=()
  log="$out/$(basename "$exe").$shard.p$pass"
  [[ "$exe" == */tests/motion/* ]] && addrs=(--cmp-race-err-addrs=yes)
  [ "$pass" -eq 2 ] && preload="$PWD/$out/yield-shim.so" shuffle=(--gtest_shuffle --gtest_random_seed=2027)
  (cd "$cwd" && GTEST_TOTAL_SHARDS=$total GTEST_SHARD_INDEX=$shard LD_PRELOAD="$preload" \
     timeout -k 10 "$limit" valgrind --tool=helgrind --fair-sched=yes --error-exitcode=99 \
       --exit-on-first-error=no --error-limit=no "${addrs[@]}" \
       --suppressions="$OLDPWD/scripts/helgrind.supp" --num-callers=30 \
       "$exe" --gtest_brief=1 --gtest_filter="-${skip//,/:}" "${shuffle[@]}" >"$OLDPWD/$log.log" 2>&1)
  echo $? >"$log.rc"
}
export -f run_shard
export out skip limit
# A binary's shards: one per test, at most $shards.
shards_of() { echo $(($1 < shards ? $1 : shards)); }
for pass in 1 2; do
  while read -r exe cwd n; do
    total=$(shards_of "$n")
    for ((s = 0; s < total; s++)); do echo "$exe $cwd $s $total $pass"; done
  done <"$out/binaries.txt"
done | xargs -P "$jobs" -L 1 bash -c 'run_shard "$@"' _

# Sorts one log's reports: prints the reports that count (a line each: its kind, the
# innermost frame of ours of the access and of the conflicting access) and ends with
# "atomic-only N" for the accessor-against-accessor races it left out. Exit 1 when any
# report counts.
sort_reports() {
  python3 - "$1" <<'PY'
import re, sys
lines = [re.sub(r"^==\d+== ?", "", l.rstrip("\n")) for l in open(sys.argv[1], errors="replace")
         if re.match(r"^==\d+==", l)]
# a frame: its function (a C++ one with its parameters) and, at the end, (file:line)
frame = re.compile(r"^\s+(?:at|by) 0x[0-9A-Fa-f]+: (.*?)(?: \(([^()]*)\))?$")
def stack(i):
    """The frames after line i (its 'Locks held' line skipped): [(function, where)]."""
    out = []
    i += 1
    while i < len(lines) and not frame.match(lines[i]) and lines[i].strip() and not lines[i].startswith("This conflicts"):
        i += 1
    while i < len(lines) and frame.match(lines[i]):
        m = frame.match(lines[i]); out.append((m.group(1), m.group(2) or "")); i += 1
    return out, i
def ours(st):
    for fn, where in st:
        if re.search(r"\.(c|cpp):\d+$", where): return f"{fn} ({where})"
    return st[0][0] + " (" + st[0][1] + ")" if st else "?"
# an accessor frame: the function's name, maybe with the compiler's clone suffix
# (".constprop.0") or C++ parameters
accessor = lambda st: bool(st) and re.match(r"^orv_atomic_\w+(?:[.( ]|$)", st[0][0]) is not None
contexts = 0
for l in lines:
    m = re.match(r"^ERROR SUMMARY: (\d+) errors from (\d+) contexts", l)
    if m: contexts = int(m.group(2))
atomic, races, i = 0, 0, 0
while i < len(lines):
    m = re.match(r"^Possible data race during (read|write) of size \d+", lines[i])
    if not m:
        i += 1; continue
    races += 1
    kind = lines[i].split(" at 0x")[0]
    st, i = stack(i)
    prev = None
    while i < len(lines) and not lines[i].startswith("Possible data race") and not lines[i].startswith("-----"):
        if lines[i].startswith("This conflicts with a previous"):
            prev, i = stack(i)
            break
        i += 1
    if prev and accessor(st) and accessor(prev):
        atomic += 1
        continue
    print(f"{kind}: {ours(st)} against " + (ours(prev) if prev else "an access Helgrind no longer knows"))
others = contexts - races
if others > 0: print(f"{others} other Helgrind reports (lock order, thread interfaces), see the log")
print(f"atomic-only {atomic}")
sys.exit(1 if contexts - atomic > 0 else 0)
PY
}

failed=0
while read -r exe cwd n; do
  name=$(basename "$exe")
  for pass in 1 2; do
  for ((s = 0; s < $(shards_of "$n"); s++)); do
    log="$out/$name.$s.p$pass"
    rc=$(cat "$log.rc")
    if [ "$rc" -eq 99 ]; then
      # Helgrind's reports: only those of sort_reports count
      sort_reports "$log.log" >"$log.sorted" && rc=0
      if [ "$rc" -eq 0 ] && grep -qE "^\[  FAILED  \]" "$log.log"; then rc=1; fi
    fi
    [ "$rc" -eq 0 ] && continue
    waits=0
    { [ "$rc" -eq 99 ] || [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; } && [[ "$pending" == *" $name "* ]] && waits=1
    [ $waits -eq 1 ] || failed=1
    if [ "$rc" -eq 99 ]; then
      [ $waits -eq 1 ] && echo "race check: $name is in scripts/race-pending.txt, its reports do not fail the check yet"
      echo "race check: Helgrind reports in $name (shard $s, pass $pass), see $log.log; the places reported most:"
      grep -v "^atomic-only" "$log.sorted" | sort | uniq -c | sort -rn | head -n 8 | sed 's/^/   /'
    elif [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
      echo "race check: $name (shard $s, pass $pass) stopped after $limit s$([ $waits -eq 1 ] && echo ", pending"), see $log.log"
    else
      echo "race check: $name (shard $s, pass $pass) failed with exit $rc, see $log.log"
      grep -E "^\[  FAILED  \]" "$log.log" | head -n 10 | sed 's/^/   /' || true
    fi
  done
  done
done <"$out/binaries.txt"
[ $failed -eq 0 ] && echo "race check: no reports in $count binaries (two passes) but those of scripts/race-pending.txt"
exit $failed
