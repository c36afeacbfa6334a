#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and CI need, and only those that are
# not installed yet; then makes sure that foreign binaries of the cross builds can run here.
# Needs root (or sudo).
set -euo pipefail

packages=(
  cmake ninja-build g++ make   # the build
  libgtest-dev                 # the tests
  tmux                         # the terminal session test
  groff-base man-db            # the manual page's test, and man for it
  libbenchmark-dev             # the micro-benchmarks (make bench)
  libsimde-dev                 # the tests' emulation of the AVX-512 lanes (x86-64)
  clang libclang-rt-14-dev     # the fuzz targets (make fuzz)
  clang-format                 # the sources' style (make format, and its check in CI)
  dpkg-dev file binutils       # the Debian package: its dependencies and the stripped binary
  lintian                      # the package's check
  # make cross-aarch64: the cross compiler and the arm64 libraries the tests link
  g++-aarch64-linux-gnu binutils-aarch64-linux-gnu libgtest-dev:arm64 libc6:arm64
  libstdc++6:arm64
  g++-s390x-linux-gnu          # make same-bytes: the static big-endian build
  qemu-user-static binfmt-support  # the user-mode emulators and their handlers
)

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)

# The arm64 libraries are packages of a foreign architecture, known only once it is added.
dpkg --print-foreign-architectures | grep -qx arm64 ||
  "${as_root[@]}" dpkg --add-architecture arm64

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update
  "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The emulators' handlers are registered only where binfmt_misc is mounted; a machine that
# cannot mount it runs the cross tests through the emulator alone (see tests/cross/aarch64.sh).
if [[ -d /proc/sys/fs/binfmt_misc ]] && ! mountpoint -q /proc/sys/fs/binfmt_misc 2>/dev/null; then
  "${as_root[@]}" mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc || true
fi
if [[ -d /proc/sys/fs/binfmt_misc && ! -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ]] &&
   command -v update-binfmts >/dev/null; then
  "${as_root[@]}" update-binfmts --enable qemu-aarch64 || true
fi
exit 0
