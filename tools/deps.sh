#!/usr/bin/env bash
# tools/deps.sh [program|test|all]: installs the Debian packages that a set of targets needs and
# this machine lacks, and only those. `program` is what make run needs (the program and the files
# of its package), `test` what make test needs besides (the tests and the tools they start),
# `all` (the default, make deps and CI) everything else too: the benchmarks, the fuzz targets,
# the style check, the package and its check, the cross builds (with the arm64 architecture and,
# where binfmt_misc can be had, the emulators' handlers).
# When nothing is missing it runs no apt-get and says nothing. Otherwise it says on standard
# error what it installs and why, then runs apt-get update and apt-get install as root, or
# through `sudo -n` where that needs no password; when neither can be had, or apt-get fails, it
# ends with a line naming the command to run instead. Standard output is left to the caller
# (make run's belongs to the program).
set -euo pipefail

set=${1:-all}
case $set in
  program) rank=1 needs="the program's build needs" ;;
  test) rank=2 needs="the build and the tests need" ;;
  all) rank=3 needs="the builds, the tests and the checks of CI need" ;;
  *) echo "usage: $0 [program|test|all]" >&2; exit 2 ;;
esac

# Not a Debian system: nothing to install from here, and the build says what it lacks.
command -v dpkg-query >/dev/null || exit 0

# The first set that needs a package (each set takes those of the sets before it), the
# package, and why.
catalogue=(
  "1 cmake                       the build"
  "1 ninja-build                 the build"
  "1 g++                         the compiler"
  "1 make                        the Makefile"
  "2 libgtest-dev                the tests"
  "2 libsimde-dev                the tests' emulation of the AVX-512 lanes"
  "2 tmux                        the tests at a terminal"
  "2 groff-base                  the manual page's test"
  "2 man-db                      the manual page's test (man)"
  "2 binutils                    the tests that read the program's code (objdump, nm)"
  "3 libbenchmark-dev            the micro-benchmarks (make bench)"
  "3 clang                       the fuzz targets (make fuzz)"
  "3 libclang-rt-14-dev          the fuzz targets' runtime"
  "3 clang-format                the sources' style (make format)"
  "3 dpkg-dev                    the Debian package's dependencies (make package)"
  "3 file                        the stripped binary of the package"
  "3 lintian                     the package's check"
  "3 g++-aarch64-linux-gnu       the aarch64 build (make cross-aarch64)"
  "3 binutils-aarch64-linux-gnu  the aarch64 build"
  "3 libgtest-dev:arm64          the aarch64 build's tests"
  "3 libc6:arm64                 the aarch64 build's tests"
  "3 libstdc++6:arm64            the aarch64 build's tests"
  "3 g++-s390x-linux-gnu         the big-endian build (make same-bytes)"
  "3 qemu-user-static            the emulators of the cross builds"
  "3 binfmt-support              the emulators' handlers"
)

missing=() reasons=()
for entry in "${catalogue[@]}"; do
  read -r first package reason <<<"$entry"
  [[ $first -le $rank ]] || continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    { missing+=("$package"); reasons+=("$reason"); }
done
# The arm64 libraries are packages of a foreign architecture, known only once it is added.
add_arm64=false
if [[ $rank -ge 3 ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  add_arm64=true
fi

as_root=()
if [[ $(id -u) -eq 0 ]]; then
  root=yes
elif sudo -n true 2>/dev/null; then
  root=yes as_root=(sudo -n)
else
  root=no
fi

if [[ ${#missing[@]} -gt 0 || $add_arm64 == true ]]; then
  command="bash $0 $set"
  [[ $(id -u) -eq 0 ]] || command="sudo $command"
  if [[ $root == no ]]; then
    echo "tumbrilcoxast: $needs ${missing[*]:-the arm64 architecture} (not installed);" \
         "installing them needs root: run  $command  then try again" >&2
    exit 1
  fi
  echo "tumbrilcoxast: $needs Debian packages that are not installed; installing them with" \
       "apt-get${as_root[*]:+ through ${as_root[*]}} (once):" >&2
  for i in "${!missing[@]}"; do printf '  %-28s%s\n' "${missing[i]}" "${reasons[i]}" >&2; done
  # apt-get's own report of a failure comes first; then the line that says what to do.
  failed() {
    echo "tumbrilcoxast: $1 failed (status $2), so ${missing[*]:-nothing} could not be" \
         "installed: once the package sources can be reached, run  $command  then try again" >&2
    exit 1
  }
  if $add_arm64; then
    "${as_root[@]}" dpkg --add-architecture arm64 >&2 || failed "dpkg --add-architecture arm64" $?
  fi
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q update >&2 ||
    failed "apt-get update" $?
  if [[ ${#missing[@]} -gt 0 ]]; then
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get -q install -y --no-install-recommends "${missing[@]}" >&2 ||
      failed "apt-get install" $?
    echo "tumbrilcoxast: installed ${missing[*]}" >&2
  fi
fi

# The emulators' handlers are registered only where binfmt_misc is mounted; a machine that
# cannot mount it runs the cross tests through the emulator alone (see tests/cross/aarch64.sh).
if [[ $rank -ge 3 && $root == yes && -d /proc/sys/fs/binfmt_misc ]]; then
  if ! mountpoint -q /proc/sys/fs/binfmt_misc 2>/dev/null; then
    "${as_root[@]}" mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc >&2 || true
  fi
  if [[ ! -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ]] && command -v update-binfmts >/dev/null; then
    "${as_root[@]}" update-binfmts --enable qemu-aarch64 >&2 || true
  fi
fi
exit 0
