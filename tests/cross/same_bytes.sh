#!/bin/sh
# Whole runs of the program built for x86-64, for aarch64 and for big-endian s390x (static),
# the last two under user-mode emulation: for every run of same_bytes.txt, the console, both
# results files and the exit status of each build must be those of the x86-64 build, byte for
# byte. Builds each program or brings it up to date: make program, the aarch64 program of
# make cross-aarch64, and the s390x program alone.
set -eu
cd "$(dirname "$0")/../.."
table=tests/cross/same_bytes.txt
cmake --workflow --preset program >/dev/null
cmake --preset cross-aarch64 >/dev/null
cmake --build --preset cross-aarch64 --target tumbrilcoxast
cmake --preset cross-s390x >/dev/null
cmake --build --preset cross-s390x

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# One run in a folder of its own: $1 folder, $2 answers, then the command.
run_in() {
  dir=$1 answers=$2
  shift 2
  mkdir -p "$dir"
  status=0
  (cd "$dir" && printf '%b' "$answers" | "$@" >console.txt 2>errors.txt) || status=$?
  echo "$status" >"$dir/status.txt"
}

here=$(pwd)
# Each build's folder, as the presets name it.
program_of() { echo "$here/$(cmake -DPRESET="$1" -P cmake/preset_folders.cmake)/tumbrilcoxast"; }
x86_64=$(program_of program) aarch64=$(program_of cross-aarch64) s390x=$(program_of cross-s390x)
runs=0 failed=0
while read -r name answers; do
  case $name in ''|'#'*) continue ;; esac
  runs=$((runs + 1))
  run_in "$scratch/$name/x86-64" "$answers" "$x86_64" &
  run_in "$scratch/$name/aarch64" "$answers" qemu-aarch64-static "$aarch64" &
  run_in "$scratch/$name/s390x" "$answers" qemu-s390x-static "$s390x" &
  wait
  for build in aarch64 s390x; do
    for file in console.txt errors.txt status.txt results.txt sum_results.txt; do
      if ! cmp -s "$scratch/$name/x86-64/$file" "$scratch/$name/$build/$file"; then
        echo "$name: $file of the $build build differs from the x86-64 build's"
        failed=$((failed + 1))
      fi
    done
  done
  rm -rf "${scratch:?}/$name"
done <"$table"
echo "$runs runs, $failed differences between the builds"
[ "$runs" -gt 0 ] && [ "$failed" -eq 0 ]
