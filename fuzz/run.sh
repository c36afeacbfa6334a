#!/bin/sh
# Runs each fuzz target of build-fuzz/ for FUZZ_SECONDS seconds (20 by default; 0 runs none),
# starting from its corpus in fuzz/corpus/. The inputs it finds go to a scratch folder, never
# into the repository; a finding is written to build-fuzz/findings/ and fails the run, with the
# end of the target's log.
set -eu
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
[ "$seconds" -gt 0 ] || exit 0
build=$(cmake -DPRESET=fuzz -P cmake/preset_folders.cmake)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/findings"
for target in answer_reader dialogue engine; do
  mkdir "$scratch/$target"
  if ! "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 \
       -artifact_prefix="$build/findings/" "$scratch/$target" "fuzz/corpus/$target" \
       >"$scratch/$target.log" 2>&1; then
    tail -n 40 "$scratch/$target.log"
    echo "${target}_fuzz: a finding, in $build/findings/" >&2
    exit 1
  fi
  # The last status line: coverage, features, corpus and runs per second.
  echo "${target}_fuzz: $(grep -E '^#[0-9]+' "$scratch/$target.log" | tail -n 1)"
done
