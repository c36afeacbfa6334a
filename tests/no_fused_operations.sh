#!/bin/sh
# Fails when the program's code holds a fused multiply-add or multiply-subtract: its results
# are fixed to a multiply rounded before the add. x86 FMA3 and FMA4 forms (VEX and EVEX, the
# mnemonics are the same) and aarch64's scalar and vector forms. Usage: objdump program
set -eu
objdump=$1
program=$2
listing=$("$objdump" -d --no-show-raw-insn "$program")
[ -n "$listing" ] || { echo "no disassembly of $program" >&2; exit 1; }
fused=$(printf '%s\n' "$listing" |
        awk -F'\t' 'NF >= 2 { split($2, word, " "); print word[1] }' |
        grep -E '^(v?fn?m(add|sub)|fml[as])' | sort | uniq -c || true)
if [ -n "$fused" ]; then
  echo "fused operations in $program:"
  printf '%s\n' "$fused"
  exit 1
fi
echo "no fused operation in $program"
