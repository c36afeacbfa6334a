#!/bin/sh
# The program and every test built for aarch64 and run under user-mode emulation. Whether
# foreign programs start at all (a binfmt handler for aarch64) is decided by the built
# program's --version: without one, the end-to-end tests, which start the program, cannot run,
# and only the unit tests (and the threads') run, through the emulator directly; where the emulator cannot run
# them either, nothing is tested and this fails.
set -eu
cd "$(dirname "$0")/../.."
cmake --preset cross-aarch64
cmake --build --preset cross-aarch64
program=./$(cmake -DPRESET=cross-aarch64 -P cmake/preset_folders.cmake)/tumbrilcoxast
# JOBS tests at a time when make says so, else the preset's number.
jobs=${JOBS:+-j $JOBS}
if "$program" --version >/dev/null 2>&1; then
  ctest --preset cross-aarch64 $jobs
elif qemu-aarch64-static "$program" --version >/dev/null 2>&1; then
  echo "aarch64 programs do not start here (no binfmt handler): the unit tests alone, under qemu-aarch64-static"
  ctest --preset cross-aarch64 $jobs -L 'unit|threads'
else
  echo "aarch64 programs cannot run here, not even under qemu-aarch64-static: no test ran" >&2
  exit 1
fi
