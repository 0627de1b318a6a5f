#!/bin/sh
# Checks the demo's motion log (motion.csv, "t_ms;phase;X1;X2;V1;V2" every 100 ms) as a
# drive engineer reads it: the phases power, home, move, gear and cam in this order; both
# axes at 0.000 at the end of the homing; X1 at 90.000 at the end of the move; in the gear
# phase X2 travels twice as far as X1 (within 1 %), counted from its last line before X1
# starts to move, so that engaging while X1 stands is left out. In the cam phase every
# line against the cam evaluated by hand: the cam starts where both axes stand when the
# phase begins, X2 rises by 100 over X1's first 150 by the polynomial of degree 5 with
# rest at both ends (s(u) = 10u^3 - 15u^4 + 6u^5) and dwells to 360, periodically; X2
# within 0.002 of that position, V2 within 0.05 of V1 times the cam's slope; X1 passes
# into the cam's second period.
# Usage: check_motion_csv.sh <motion.csv>
set -eu
csv=${1:?usage: check_motion_csv.sh <motion.csv>}
head -1 "$csv" | grep -qx 't_ms;phase;X1;X2;V1;V2' || { echo "$csv: no motion log header"; exit 1; }
awk -F';' '
function fail(msg) { print FILENAME ": " msg; bad = 1; exit 1 }
function abs(v) { return v < 0 ? -v : v }
# The cam at master travel m: its slave travel (cam_s) and slope (cam_d).
function cam(m,   k, u, x) {
  k = int(m / 360); if (m < 0) k = 0; u = m - 360 * k
  if (u < 150) { x = u / 150; cam_s = 100 * k + 100 * (10 * x^3 - 15 * x^4 + 6 * x^5); cam_d = 100 / 150 * (30 * x^2 - 60 * x^3 + 30 * x^4) }
  else { cam_s = 100 * (k + 1); cam_d = 0 }
}
NR == 1 { next }
{
  ph = $2
  if (ph != last) {
    if (ph in seen) fail("phase " ph " comes back after " last)
    seen[ph] = ++nphases; order[nphases] = ph; first1[ph] = $3; first2[ph] = $4; base1[ph] = $3; base2[ph] = $4; started[ph] = 0
    last = ph
  }
  if (!started[ph] && abs($3 - first1[ph]) > 0.001) started[ph] = 1
  if (!started[ph]) { base1[ph] = $3; base2[ph] = $4 }
  end1[ph] = $3; end2[ph] = $4
  if (ph == "cam") {
    cam($3 - first1[ph])
    if (abs($4 - (first2[ph] + cam_s)) > 0.002)
      fail("cam at " $1 " ms: X2 " $4 " for X1 " $3 ", the cam gives " first2[ph] + cam_s)
    if (abs($6 - $5 * cam_d) > 0.05)
      fail("cam at " $1 " ms: V2 " $6 " for V1 " $5 ", the cam slope " cam_d " gives " $5 * cam_d)
    if (cam_d > 0) rising = 1
  }
}
END {
  if (bad) exit 1
  want = "power home move gear cam"
  n = split(want, w, " ")
  for (i = 1; i <= n; ++i) if (order[i] != w[i]) fail("phase " i " is \"" order[i] "\", not " w[i])
  if (abs(end1["home"]) > 0.0005 || abs(end2["home"]) > 0.0005) fail("home ends at " end1["home"] ", " end2["home"])
  if (abs(end1["move"] - 90) > 0.0005) fail("move ends with X1 at " end1["move"])
  t1 = end1["gear"] - base1["gear"]; t2 = end2["gear"] - base2["gear"]
  if (abs(t1) < 1) fail("gear: X1 travels only " t1)
  if (abs(t2 / t1 - 2) > 0.02) fail("gear: X2 travels " t2 " for X1 " t1 " (ratio " t2 / t1 ", wanted 2)")
  printf "gear: X1 %.3f, X2 %.3f (ratio %.4f)\n", t1, t2, t2 / t1
  t1 = end1["cam"] - first1["cam"]; t2 = end2["cam"] - first2["cam"]
  if (t1 <= 360 || !rising) fail("cam: X1 travels " t1 ", not into the second period of the cam")
  printf "cam: X1 %.3f, X2 %.3f, every line on the cam\n", t1, t2
}' "$csv"
