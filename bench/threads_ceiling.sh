#!/usr/bin/env bash
# The threads against what the host can give. For each dialogue, in every round:
#   alone    one copy pinned to the first processor, on a share of the work (the run's throws
#            divided by N, the number of processors);
#   copies   N copies started together, one pinned to each processor, each on that share: the
#            host's ceiling is their total work in the slowest copy's time;
#   threads  the whole run once, threaded, on the same N processors.
# The threaded run's speed as a fraction of the ceiling is the copies' slowest time over the
# threaded run's time (both do the same work); copies/alone says how much the copies slow
# each other down. Medians over the rounds; the fraction is taken round by round.
# Usage: bench/threads_ceiling.sh [binary] [rounds]
#   CPUS      the processors, as taskset -c takes them (default: all this process may use)
#   LANES     passed on as TUMBRILCOXAST_LANES (default: none, the best path)
#   DIALOGUES "label|throws|dice|faces;..." (default: 2d6, 5d1000 and 40d6, 2^31 - 1 throws)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$here/build/tumbrilcoxast}
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
rounds=${2:-3}
cpus=${CPUS:-$(taskset -pc $$ | sed 's/.*: //')}
dialogues=${DIALOGUES:-"2d6|2147483647|2|6;5d1000|2147483647|5|1000;40d6|2147483647|40|6"}
[[ -n ${LANES:-} ]] && export TUMBRILCOXAST_LANES=$LANES

# The processors of a taskset list, one a line.
expand() {
  local part
  for part in ${1//,/ }; do
    if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}
mapfile -t processors < <(expand "$cpus")
n=${#processors[@]}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the program on `dialogue` in its own folder, pinned to $2, and writes its wall-clock
# nanoseconds to $3.
timed_run() {  # dialogue file, cpus, time file
  local folder
  folder=$(mktemp -d -p "$work")
  local start end
  start=$(date +%s%N)
  (cd "$folder" && taskset -c "$2" "$binary" <"$1" >/dev/null)
  end=$(date +%s%N)
  echo $((end - start)) >"$3"
  rm -rf "$folder"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "$n processors ($cpus), $rounds rounds, lanes ${TUMBRILCOXAST_LANES:-best}"
printf '%-10s %10s %10s %10s %10s %14s\n' run "alone s" "copies s" "threads s" copies/alone "of ceiling"
IFS=';' read -ra list <<<"$dialogues"
for entry in "${list[@]}"; do
  IFS='|' read -r label throws dice faces <<<"$entry"
  printf '0\n1\n%s\n%s\n%s\n' "$((throws / n))" "$dice" "$faces" >"$work/share.txt"
  printf '0\n1\n%s\n%s\n%s\n' "$throws" "$dice" "$faces" >"$work/whole.txt"
  : >"$work/alone" && : >"$work/copies" && : >"$work/threads" && : >"$work/fraction"
  for ((r = 0; r < rounds; r++)); do
    timed_run "$work/share.txt" "${processors[0]}" "$work/t_alone"
    for ((i = 0; i < n; i++)); do
      timed_run "$work/share.txt" "${processors[i]}" "$work/t_copy$i" &
    done
    wait
    slowest=$(cat "$work"/t_copy* | sort -g | tail -1)
    rm -f "$work"/t_copy*
    timed_run "$work/whole.txt" "$cpus" "$work/t_threads"
    alone=$(cat "$work/t_alone") threads=$(cat "$work/t_threads")
    echo "$alone" >>"$work/alone"
    echo "$slowest" >>"$work/copies"
    echo "$threads" >>"$work/threads"
    # The copies did n shares, the threaded run n shares and the remainder of the division.
    echo "$slowest $threads $throws $n" | awk '{ print $1 / $2 * $3 / (int($3 / $4) * $4) }' \
      >>"$work/fraction"
  done
  a=$(median <"$work/alone") c=$(median <"$work/copies") t=$(median <"$work/threads")
  f=$(median <"$work/fraction")
  awk -v l="$label" -v a="$a" -v c="$c" -v t="$t" -v f="$f" \
    'BEGIN { printf "%-10s %10.3f %10.3f %10.3f %12.2f %14.3f\n", l, a / 1e9, c / 1e9, t / 1e9, c / a, f }'
done
