#!/usr/bin/env bash
# How long an interrupt waits before the program takes it, while its threads throw dice, and
# which of two interrupts close together it reports. For each of `tries` runs of 30 dice of 6
# faces on the processors given: the time a SIGQUIT stays pending for the process (ShdPnd of
# /proc/<pid>/status, read in a loop until it is clear), and in as many runs again, a SIGQUIT
# and 3 ms later a SIGHUP, then a SIGINT: the report must name the first, control-BREAK (the
# system hands over the lowest-numbered of several pending signals first, SIGHUP, then SIGINT,
# then SIGQUIT). With LOAD=n, n shell loops keep the processors busy with other work meanwhile
# (bounded by `timeout`, and ended with the script).
# Usage: [CPUS=list] [LOAD=n] bench/signal_wait.sh [binary] [tries]
#   CPUS     the processors to run on, as taskset -c takes them (default: all the process may use)
#   LOAD     busy shell loops started beside the runs, on any processor (default 0)
#   binary   the program (default: build/tumbrilcoxast)
#   tries    runs of each kind (default 20)
# A reading includes the time of the script's own look at the status, some 0.1 ms on a quiet
# machine (more under load: the script waits for a processor as the others do). Prints the
# median and the worst pending time in ms, and how many of the tries reported the first.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$here/build/tumbrilcoxast}
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
tries=${2:-20}
load=${LOAD:-0}
cpus=${CPUS:-$(awk '/^Cpus_allowed_list/ {print $2}' /proc/self/status)}
work=$(mktemp -d)
loops=()
finish() {
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
cd "$work"

# A background job of a script starts with SIGINT and SIGQUIT ignored, which the program
# keeps: env gives them back their default first.
started=(env --default-signal=INT,QUIT)
now_us() { printf -v "$1" '%s' "${EPOCHREALTIME/./}"; }
mkfifo never && exec 3<>never  # a timed wait with no fork: read -t on it
pause() { read -r -t "$1" -u 3 || true; }

for ((i = 0; i < load; ++i)); do
  timeout 600 bash -c 'while :; do :; done' &
  loops+=($!)
done

printf '0\n1\n2147483647\n30\n6\n' >dialogue.txt

# Whether the process $1 has a signal pending for it as a whole; false once it is gone.
shared_pending() {
  local key value
  while read -r key value; do
    [[ $key == ShdPnd: ]] && { [[ $value =~ [1-9a-f] ]]; return; }
  done </proc/"$1"/status 2>/dev/null
  return 1
}

start_run() {
  "${started[@]}" taskset -c "$cpus" "$binary" <dialogue.txt >/dev/null 2>report.txt &
  pid=$!
  pause 0.3  # the throws are under way on every processor
}

waits=()
for ((try = 0; try < tries; ++try)); do
  start_run
  now_us sent
  kill -QUIT "$pid"
  while shared_pending "$pid"; do :; done
  now_us taken
  wait "$pid" || true
  waits+=($((taken - sent)))
done

first=0
for ((try = 0; try < tries; ++try)); do
  start_run
  kill -QUIT "$pid"
  pause 0.003
  kill -HUP "$pid" 2>/dev/null || true
  kill -INT "$pid" 2>/dev/null || true
  wait "$pid" || true
  grep -q 'control-BREAK' report.txt && ((++first)) || true
done

sorted=($(printf '%s\n' "${waits[@]}" | sort -n))
us_as_ms() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }
printf 'cpus %s, %d busy loops: pending median %s ms, worst %s ms (%d tries); ' \
  "$cpus" "$load" "$(us_as_ms "${sorted[$((tries / 2))]}")" "$(us_as_ms "${sorted[-1]}")" "$tries"
printf 'first of two reported %d of %d\n' "$first" "$tries"
