#!/bin/sh
# Fails unless the program holds native AVX-512 code: 512-bit registers, and the rounding
# instruction of the AVX-512 lanes' floor. The tests run those kernels over an emulation on
# a processor without AVX-512; this keeps the program's own ones from being lost to a build
# that compiles them away. Usage: objdump program
set -eu
objdump=$1
program=$2
listing=$("$objdump" -d --no-show-raw-insn "$program")
wide=$(printf '%s\n' "$listing" | grep -c 'zmm' || true)
floors=$(printf '%s\n' "$listing" | grep -c 'vrndscalepd' || true)
echo "$program: $wide lines with zmm registers, $floors with vrndscalepd"
[ "$wide" -gt 0 ] && [ "$floors" -gt 0 ]
