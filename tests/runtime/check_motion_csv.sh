#!/bin/sh
# Checks the demo's motion log (motion.csv, "t_ms;phase;X1;X2" every 100 ms) as a drive
# engineer reads it: the phases power, home, move, gear and cam in this order; both axes
# at 0.000 at the end of the homing; X1 at 90.000 at the end of the move; in the gear
# phase X2 travels twice as far as X1 (within 1 %), in the cam phase 100/360 of X1's
# travel (within 2 %). A coupled phase's travel is counted from its last line before X1
# starts to move, so that engaging while X1 stands is left out.
# Usage: check_motion_csv.sh <motion.csv>
set -eu
csv=${1:?usage: check_motion_csv.sh <motion.csv>}
head -1 "$csv" | grep -qx 't_ms;phase;X1;X2' || { echo "$csv: no motion log header"; exit 1; }
awk -F';' '
function fail(msg) { print FILENAME ": " msg; bad = 1; exit 1 }
function abs(v) { return v < 0 ? -v : v }
NR == 1 { next }
{
  ph = $2
  if (ph != last) {
    if (ph in seen) fail("phase " ph " comes back after " last)
    seen[ph] = ++nphases; order[nphases] = ph; first1[ph] = $3; base1[ph] = $3; base2[ph] = $4; started[ph] = 0
    last = ph
  }
  if (!started[ph] && abs($3 - first1[ph]) > 0.001) started[ph] = 1
  if (!started[ph]) { base1[ph] = $3; base2[ph] = $4 }
  end1[ph] = $3; end2[ph] = $4
}
END {
  if (bad) exit 1
  want = "power home move gear cam"
  n = split(want, w, " ")
  for (i = 1; i <= n; ++i) if (order[i] != w[i]) fail("phase " i " is \"" order[i] "\", not " w[i])
  if (abs(end1["home"]) > 0.0005 || abs(end2["home"]) > 0.0005) fail("home ends at " end1["home"] ", " end2["home"])
  if (abs(end1["move"] - 90) > 0.0005) fail("move ends with X1 at " end1["move"])
  split("gear cam", c, " "); ratio["gear"] = 2; tol["gear"] = 0.01; ratio["cam"] = 100 / 360; tol["cam"] = 0.02
  for (i = 1; i <= 2; ++i) {
    ph = c[i]; t1 = end1[ph] - base1[ph]; t2 = end2[ph] - base2[ph]
    if (abs(t1) < 1) fail(ph ": X1 travels only " t1)
    if (abs(t2 / t1 - ratio[ph]) > tol[ph] * ratio[ph])
      fail(ph ": X2 travels " t2 " for X1 " t1 " (ratio " t2 / t1 ", wanted " ratio[ph] ")")
    printf "%s: X1 %.3f, X2 %.3f (ratio %.4f)\n", ph, t1, t2, t2 / t1
  }
}' "$csv"
