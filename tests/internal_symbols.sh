#!/bin/sh
# Fails when the program's own code makes a name global that is only its file's: the callbacks
# that the system calls (the interrupt handler and the wake signal's, the thread that takes the
# interrupts, the entry on the job stack) are of C linkage, and so, unless static, a global
# name of the program that nothing else may take. Checks that the program defines none of them
# as global, and that the layers' libraries define no global name of C linkage at all but those
# reserved to the implementation (the sanitizers' own, in an instrumented build) and those the
# compiler makes (with a point).
# Usage: internal_symbols.sh nm program library...
set -eu
nm=$1
program=$2
shift 2
faults=$("$nm" --defined-only --extern-only "$program" |
         awk '$3 ~ /^(enter|on_interrupt|on_wake|take_interrupts)$/ { print "  " $0 }')
for library in "$@"; do
  global=$("$nm" --defined-only --extern-only "$library" 2>/dev/null |
           awk -v library="$library" 'NF == 3 && $3 !~ /^(_Z|__)/ && $3 !~ /\./ {
                                        print "  " library ": " $0 }')
  faults="$faults${global:+
$global}"
done
if [ -n "$(printf '%s' "$faults" | tr -d '\n')" ]; then
  echo "global names that belong to one file:"
  printf '%s\n' "$faults" | sed '/^$/d'
  exit 1
fi
echo "no global name of C linkage in $program or its layers"
