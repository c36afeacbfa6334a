#!/usr/bin/env bash
# Time from a control-C (SIGINT) to its report on standard error, and to the end of the
# process, for runs whose throws have very many dice, on the processors given and on the first
# of them; and to the end of an echo whose standard output and standard error are one full
# pipe. Each dialogue runs for `delay` seconds before the signal, so that it arrives in the
# middle of the work; a run that ends before the signal is made again with more work (the next
# size of its case), and a case whose largest size still ends first is reported as not
# measured, and the script then exits with status 1. The end includes the system's release of
# the run's memory, gigabytes for some.
# Usage: [CPUS=list] bench/interrupt_latency.sh [binary] [repeats]
#   CPUS     the processors to run on, as taskset -c takes them (default: all the process may use)
#   binary   the program (default: build/tumbrilcoxast)
#   repeats  runs per case; the worst is shown (default 3)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$here/build/tumbrilcoxast}
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
repeats=${2:-3}
cpus=${CPUS:-$(awk '/^Cpus_allowed_list/ {print $2}' /proc/self/status)}
first_cpu=$(taskset -c "$cpus" awk '/^Cpus_allowed_list/ {print $2}' /proc/self/status |
            grep -o '^[0-9]*')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A background job of a script starts with SIGINT and SIGQUIT ignored, which the program
# keeps: env gives them back their default first.
started=(env --default-signal=INT,QUIT)

# The clock in microseconds into the variable named $1: bash's own, with neither a fork nor a
# program to start, which on processors busy with the run's threads would wait for one.
now_us() { printf -v "$1" '%s' "${EPOCHREALTIME/./}"; }
unmeasured=0

# One run of dialogue.txt on processors $1, interrupted after $2 seconds. Sets status, and
# report_ms and exit_ms from the signal.
interrupted_run() {
  "${started[@]}" taskset -c "$1" "$binary" <dialogue.txt >/dev/null 2>report.txt &
  local pid=$! start reported end
  sleep "$2"
  now_us start
  kill -INT "$pid" 2>/dev/null || true
  while [[ ! -s report.txt ]] && kill -0 "$pid" 2>/dev/null; do :; done
  now_us reported
  status=0
  wait "$pid" || status=$?
  now_us end
  report_ms=$(((reported - start) / 1000)) exit_ms=$(((end - start) / 1000))
}

# The worst of $repeats runs, in milliseconds from the signal to the report and to the exit.
# The dialogue has {} where the sizes go, smallest first.
latency() {  # dialogue, sizes, delay in seconds, label, cpus
  local sizes=($2) level=0 worst=0 worst_exit=0 i=0 label
  while ((i < repeats)); do
    printf "%b" "${1//\{\}/${sizes[level]}}" >dialogue.txt
    interrupted_run "$5" "$3"
    label="${4//\{\}/${sizes[level]}} (cpus $5)"
    if [[ $status -eq 0 ]] && ((level + 1 < ${#sizes[@]})); then
      ((++level)) && i=0 worst=0 worst_exit=0  # too short here: every repeat on the larger size
      continue
    fi
    if [[ $status -ne 130 ]]; then  # bash's status of the end by SIGINT
      printf '%-70s not measured: status %d before or without the interrupt\n' \
             "$label" "$status"
      unmeasured=1
      return
    fi
    ((report_ms > worst)) && worst=$report_ms
    ((exit_ms > worst_exit)) && worst_exit=$exit_ms
    ((++i))
  done
  printf '%-70s report %4d ms, exit %4d ms\n' "$label" "$worst" "$worst_exit"
}

# Standard output and standard error one pipe that nobody reads, full of the echo: the worst
# time of $repeats runs from a control-C to the end, which flushing the console and writing
# the report (that cannot go out) share.
full_pipe_exit() {  # cpus
  local worst=0 i pid start end elapsed
  printf '1\n10\n6\n' >dialogue.txt
  rm -f full && mkfifo full
  exec 3<>full  # held open, never read
  for ((i = 0; i < repeats; ++i)); do
    "${started[@]}" taskset -c "$1" "$binary" <dialogue.txt >&3 2>&3 &
    pid=$!
    sleep 0.3
    now_us start
    kill -INT "$pid" 2>/dev/null || true
    wait "$pid" || true
    now_us end
    elapsed=$(((end - start) / 1000))
    ((elapsed > worst)) && worst=$elapsed
  done
  exec 3<&-
  printf '%-70s exit %4d ms\n' "output and report on one full pipe (cpus $1)" "$worst"
}

full_pipe_exit "$first_cpu"
for on in "$cpus" "$first_cpu"; do
  # The dice of one face: at most some 10^9 of them fit in the run's memory, which the
  # AVX-512 lanes on 15 processors draw in some 30 ms, so the signal comes sooner.
  latency '0\n1\n3\n{}\n1\n' '100000000 400000000 800000000' 0.01 '3 throws of {} dice of 1 face' "$on"
  latency '0\n1\n1\n{}\n1\n' '200000000 600000000 1000000000' 0.01 '1 throw of {} dice of 1 face' "$on"
  latency '0\n1\n15\n{}\n1\n' '10000000 40000000 140000000' 0.01 '15 throws of {} dice of 1 face' "$on"
  latency '0\n1\n{}\n2\n6\n' '1000000000 2000000000' 0.10 '{} throws of 2 dice of 6 faces' "$on"
  latency '0\n1\n{}\n10\n6\n' '200000000 800000000 2000000000' 0.10 '{} throws of 10 dice of 6 faces' "$on"
  latency '0\n1\n{}\n1\n100000000\n' '100000000 400000000 1600000000' 0.50 '{} throws of 1 die of 10^8 faces' "$on"
  # Automatic mode's pass over tables of 10^7 and more entries after every batch, cut among
  # the threads; a run that settles first is made again with larger tables.
  latency '0\n1\n0\n1\n{}\n' '30000000 60000000' 1.00 'automatic, 1 die of {} faces' "$on"
  latency '1\n{}\n1\n' '500000000 2000000000' 0.30 'systematic, one combination of {} dice of 1 face' "$on"
  latency '1\n{}\n6\n' '9 10 11' 0.01 'systematic, 6^{} combinations' "$on"
done
exit $unmeasured
