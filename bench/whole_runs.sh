#!/usr/bin/env bash
# Times whole runs of the program on fixed dialogues: wall-clock seconds and peak memory of
# each, on the processors given and on the first of them alone (the same binary).
# Usage: [CPUS=list] bench/whole_runs.sh [binary] [repeats]
#   CPUS     the processors to run on, as taskset -c takes them (default: all the process may use)
#   binary   the program to time (default: build-bench/tumbrilcoxast, else build/tumbrilcoxast)
#   repeats  runs per dialogue; the best time is shown (default 3)
# Needs bc and GNU time (/usr/bin/time).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-}
if [[ -z $binary ]]; then
  binary=$here/build-bench/tumbrilcoxast
  [[ -x $binary ]] || binary=$here/build/tumbrilcoxast
fi
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
repeats=${2:-3}
cpus=${CPUS:-$(awk '/^Cpus_allowed_list/ {print $2}' /proc/self/status)}
first_cpu=$(taskset -c "$cpus" awk '/^Cpus_allowed_list/ {print $2}' /proc/self/status |
            grep -o '^[0-9]*')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Seconds (best of $repeats) and peak resident KiB (of the best run) of one shell command.
time_best() {
  local best="" best_kib=""
  for ((i = 0; i < repeats; i++)); do
    local start end seconds kib
    start=$(date +%s.%N)
    /usr/bin/time -f %M -o peak.txt bash -c "$1" >/dev/null 2>&1 || true
    kib=$(tail -1 peak.txt)
    end=$(date +%s.%N)
    seconds=$(echo "$end - $start" | bc -l)
    if [[ -z $best ]] || (($(echo "$seconds < $best" | bc -l))); then best=$seconds best_kib=$kib; fi
  done
  printf '%8.3f s %8s KiB' "$best" "$best_kib"
}

echo "$(taskset -c "$cpus" nproc) processors ($cpus); columns: all of them, then $first_cpu alone"
run() {
  printf "%b" "$1" >dialogue.txt
  printf '%-46s' "$2"
  time_best "taskset -c '$cpus' '$binary' <dialogue.txt >${3:-/dev/null}"
  printf '   '
  time_best "taskset -c '$first_cpu' '$binary' <dialogue.txt >${3:-/dev/null}"
  printf '\n'
}

run '0\n1\n100000000\n2\n6\n' '1e8 throws of 2 dice, 6 faces'
run '0\n1\n1000000000\n2\n6\n' '1e9 throws of 2 dice, 6 faces'
run '0\n1\n20000000\n10\n6\n' '2e7 throws of 10 dice, 6 faces'
run '0\n1\n200000000\n10\n6\n' '2e8 throws of 10 dice, 6 faces'
run '0\n1\n100000000\n1\n1000\n' '1e8 throws of 1 die, 1000 faces'
run '0\n1\n1000000000\n1\n1000\n' '1e9 throws of 1 die, 1000 faces'
run '0\n1\n2000000\n1\n100000\n' '2e6 throws of 1 die, 100000 faces'
run '0\n1\n3\n100000000\n1\n' '3 throws of 1e8 dice, 1 face'
run '0\n1\n100000\n2\n6\n' '1e5 throws of 2 dice, 6 faces'
run '0\n1\n0\n2\n6\n' 'automatic mode, 2 dice, 6 faces'
run '0\n1\n0\n1\n200000\n' 'automatic mode, 1 die, 200000 faces'
run '0\n1\n0\n2\n100000\n' 'automatic mode, 2 dice, 100000 faces'
run '1\n9\n6\n' '6^9 combinations echoed to /dev/null'

# The pipe: the program into cat, against cat of the same bytes from a file.
printf '1\n9\n6\n' >dialogue.txt
"$binary" <dialogue.txt >echo_bytes.txt
printf '%-46s' '6^9 combinations echoed into a pipe'
time_best "taskset -c '$cpus' '$binary' <dialogue.txt | cat >/dev/null"
printf '\n%-46s' 'the same bytes, plain block copy into a pipe'
time_best "taskset -c '$cpus' cat echo_bytes.txt | cat >/dev/null"
printf '\n'
