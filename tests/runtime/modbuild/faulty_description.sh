#!/bin/sh
# zr_modbuild on a faulty description: a non-zero exit, the file and "line N: ..." named,
# and nothing written, neither into the --out folder nor beside it.
# usage: faulty_description.sh ZR_MODBUILD SCRATCH_DIR DESCRIPTION EXPECTED_MESSAGE
prog=$1 dir=$2 desc=$3 expected=$4
rm -rf "$dir" && mkdir -p "$dir/a/b/out" || exit 1
out=$("$prog" --out "$dir/a/b/out" "$desc" 2>&1)
rc=$?
echo "$out"
[ "$rc" -ne 0 ] || { echo "exit code 0"; exit 1; }
echo "$out" | grep -qF "$expected" || { echo "no \"$expected\""; exit 1; }
[ -z "$(find "$dir" -type f)" ] || { echo "files written:"; find "$dir" -type f; exit 1; }
