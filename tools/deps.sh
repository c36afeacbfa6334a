#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and CI need, and only those that are
# not installed yet. Needs root (or sudo).
set -euo pipefail

packages=(
  cmake ninja-build g++ make   # the build
  libgtest-dev                 # the tests
  tmux                         # the terminal session test
  groff-base man-db            # the manual page's test, and man for it
  libbenchmark-dev             # the micro-benchmarks (make bench)
  clang libclang-rt-14-dev     # the fuzz targets (make fuzz)
  dpkg-dev file binutils       # the Debian package: its dependencies and the stripped binary
  lintian                      # the package's check
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
