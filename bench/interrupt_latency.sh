#!/usr/bin/env bash
# Time from a control-C (SIGINT) to its report on standard error, and to the end of the
# process, for runs whose throws have very many dice, on all processors and on one. Each
# dialogue runs for `delay` seconds before the signal, so that it arrives in the middle of the
# work. The end includes the system's release of the run's memory, gigabytes for some.
# Usage: bench/interrupt_latency.sh [binary] [repeats]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$here/build/tumbrilcoxast}
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
repeats=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

now_us() { echo $(($(date +%s%N) / 1000)); }

# The worst of $repeats runs, in milliseconds from the signal to the report and to the exit.
latency() {  # dialogue, delay in seconds, label, [taskset cpus]
  local worst=0 worst_exit=0
  printf "%b" "$1" >dialogue.txt
  for ((i = 0; i < repeats; i++)); do
    if [[ -n ${4:-} ]]; then
      taskset -c "$4" "$binary" <dialogue.txt >/dev/null 2>report.txt &
    else
      "$binary" <dialogue.txt >/dev/null 2>report.txt &
    fi
    local pid=$!
    sleep "$2"
    local start reported end status=0
    start=$(now_us)
    kill -INT "$pid" 2>/dev/null || true
    while [[ ! -s report.txt ]] && kill -0 "$pid" 2>/dev/null; do :; done
    reported=$(now_us)
    wait "$pid" || status=$?
    end=$(now_us)
    if [[ $status -ne 130 ]]; then
      echo "$3: ended with status $status before or without the interrupt" >&2
      continue
    fi
    local ms=$(((reported - start) / 1000)) exit_ms=$(((end - start) / 1000))
    ((ms > worst)) && worst=$ms
    ((exit_ms > worst_exit)) && worst_exit=$exit_ms
  done
  printf '%-62s report %4d ms, exit %4d ms\n' "$3${4:+ (cpus $4)}" "$worst" "$worst_exit"
}

for cpus in "" 0; do
  latency '0\n1\n3\n100000000\n1\n' 0.03 '3 throws of 10^8 dice of 1 face' "$cpus"
  latency '0\n1\n1\n200000000\n1\n' 0.03 '1 throw of 2*10^8 dice of 1 face' "$cpus"
  latency '0\n1\n15\n10000000\n1\n' 0.03 '15 throws of 10^7 dice of 1 face' "$cpus"
  latency '0\n1\n1000000000\n2\n6\n' 0.10 '10^9 throws of 2 dice of 6 faces' "$cpus"
  latency '0\n1\n200000000\n10\n6\n' 0.10 '2*10^8 throws of 10 dice of 6 faces' "$cpus"
  latency '0\n1\n100000000\n1\n100000000\n' 0.50 '10^8 throws of 1 die of 10^8 faces' "$cpus"
  latency '1\n500000000\n1\n' 0.30 'systematic, one combination of 5*10^8 dice of 1 face' "$cpus"
  latency '1\n9\n6\n' 0.01 'systematic, 6^9 combinations' "$cpus"
done
