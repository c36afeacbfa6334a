#!/usr/bin/env bash
# The decisions of tools/deps.sh, taken against stand-ins: dpkg-query, dpkg, apt-get, sudo and
# id come first on PATH and read a fake machine of files (the packages installed, the user, a
# sudo without a password or none, an apt-get that fails), and write down every call. Nothing is
# installed and nothing of the system is touched. Then make test and make run with a package
# that cannot be installed: they stop before any build (a stand-in cmake writes down a call).
# Usage: deps_test.sh <source folder>
set -uo pipefail
source_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/deps-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
bin=$scratch/bin machine=$scratch/machine
mkdir -p "$bin"

stand_in() { printf '#!/bin/sh\n%s\n' "$2" >"$bin/$1" && chmod +x "$bin/$1"; }
stand_in dpkg-query 'for p; do :; done  # the last word is the package
grep -qxF "$p" "$MACHINE/installed" || { echo "dpkg-query: no packages found matching $p" >&2; exit 1; }
printf "install ok installed"'
stand_in dpkg 'echo "dpkg $*" >>"$MACHINE/calls"
case $1 in --print-foreign-architectures) cat "$MACHINE/foreign" ;; --add-architecture) echo "$2" >>"$MACHINE/foreign" ;; esac'
stand_in apt-get 'echo "apt-get $* (DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-})" >>"$MACHINE/calls"
if grep -qxF "$2" "$MACHINE/apt-fails" 2>/dev/null; then echo "E: $2: the package source cannot be reached" >&2; exit 100; fi
echo "apt-get: $2 done"
[ "$2" = install ] || exit 0
shift 4; for p; do echo "$p" >>"$MACHINE/installed"; done'
stand_in sudo '[ -e "$MACHINE/sudo-works" ] || { echo "sudo: a password is required" >&2; exit 1; }
[ "$1" = -n ] || { echo "sudo: would wait for a password" >&2; exit 1; }
shift; [ "$1" = true ] && exit 0
echo "sudo $*" >>"$MACHINE/calls"; exec "$@"'
stand_in id 'cat "$MACHINE/uid"'
stand_in cmake 'echo "cmake $*" >>"$MACHINE/calls"'
for tool in mount mountpoint update-binfmts; do stand_in "$tool" "echo \"$tool \$*\" >>\"\$MACHINE/calls\""; done

failures=0
fail() { echo "FAIL: $case_name: $*"; failures=$((failures + 1)); }

# A fresh machine: uid, the packages installed (one a line), and the words of what else holds.
machine() {
  rm -rf "$machine" && mkdir "$machine"
  echo "$1" >"$machine/uid"
  printf '%s\n' $2 >"$machine/installed"
  : >"$machine/calls"
  : >"$machine/foreign"
  for flag in "${@:3}"; do
    case $flag in
      sudo) : >"$machine/sudo-works" ;;
      arm64) echo arm64 >"$machine/foreign" ;;
      update-fails) echo update >>"$machine/apt-fails" ;;
      install-fails) echo install >>"$machine/apt-fails" ;;
    esac
  done
}
# tools/deps.sh with the stand-ins, from the sources as make runs it; its output in out, err.
deps() {
  (cd "$source_dir" && MACHINE=$machine PATH="$bin:$PATH" bash tools/deps.sh "$@" \
    >"$scratch/out" 2>"$scratch/err")
  status=$?
}
calls() { cat "$machine/calls"; }
expect_status() { [ "$status" -eq "$1" ] || fail "status $status, not $1; stderr: $(cat "$scratch/err")"; }
expect_calls() { [ "$(calls)" = "$1" ] || fail "calls:
$(calls)
expected:
$1"; }
expect_err_line() { grep -qxF -- "$1" "$scratch/err" || fail "no line \"$1\" on stderr:
$(cat "$scratch/err")"; }

program_packages="cmake ninja-build g++ make"
test_packages="$program_packages libgtest-dev libsimde-dev tmux groff-base man-db binutils"
noninteractive="(DEBIAN_FRONTEND=noninteractive)"

case_name="everything there: no apt-get, no sudo, not a word"
for set in program test; do
  machine 1000 "$test_packages"
  deps "$set"
  expect_status 0
  expect_calls ""
  [ -s "$scratch/err" ] || [ -s "$scratch/out" ] && fail "$set: said $(cat "$scratch/out" "$scratch/err")"
done

case_name="program: the tests' packages are not its business"
machine 1000 "$program_packages"
deps program
expect_status 0
expect_calls ""

case_name="missing, as root: update, then the install of what is missing, said on stderr"
machine 0 "cmake ninja-build g++ make libgtest-dev groff-base man-db binutils"
deps test
expect_status 0
expect_calls "apt-get -q update $noninteractive
apt-get -q install -y --no-install-recommends libsimde-dev tmux $noninteractive"
expect_err_line "tumbrilcoxast: the build and the tests need Debian packages that are not installed; installing them with apt-get (once):"
expect_err_line "  libsimde-dev                the tests' emulation of the AVX-512 lanes"
expect_err_line "  tmux                        the tests at a terminal"
expect_err_line "apt-get: install done"
expect_err_line "tumbrilcoxast: installed libsimde-dev tmux"
[ -s "$scratch/out" ] && fail "standard output, which is the program's: $(cat "$scratch/out")"
# Once installed, the next run is silent.
deps test
expect_status 0
[ "$(calls | wc -l)" -eq 2 ] || fail "a second run called again: $(calls)"

case_name="missing, not root, sudo without a password: through sudo -n"
machine 1000 "$program_packages libgtest-dev libsimde-dev groff-base man-db binutils" sudo
deps test
expect_status 0
expect_calls "sudo env DEBIAN_FRONTEND=noninteractive apt-get -q update
apt-get -q update $noninteractive
sudo env DEBIAN_FRONTEND=noninteractive apt-get -q install -y --no-install-recommends tmux
apt-get -q install -y --no-install-recommends tmux $noninteractive"
expect_err_line "tumbrilcoxast: the build and the tests need Debian packages that are not installed; installing them with apt-get through sudo -n (once):"

case_name="missing, not root, no sudo: one line with the command, no apt-get"
machine 1000 "ninja-build g++ make"
deps program
expect_status 1
expect_calls ""
[ "$(cat "$scratch/err")" = "tumbrilcoxast: the program's build needs cmake (not installed); installing them needs root: run  sudo bash tools/deps.sh program  then try again" ] ||
  fail "stderr: $(cat "$scratch/err")"

for step in update install; do
  case_name="apt-get $step fails: its reason, then the command to run"
  machine 0 "$program_packages" "$step-fails"
  deps test
  expect_status 1
  expect_err_line "E: $step: the package source cannot be reached"
  expect_err_line "tumbrilcoxast: apt-get $step failed (status 100), so libgtest-dev libsimde-dev tmux groff-base man-db binutils could not be installed: once the package sources can be reached, run  bash tools/deps.sh test  then try again"
  grep -q "installed libgtest-dev" "$scratch/err" && fail "said installed"
  [ "$step" = update ] && calls | grep -q install && fail "installed after a failed update"
done

case_name="all: every set's packages, the arm64 architecture added before the update"
machine 0 "$test_packages"
deps all
expect_status 0
calls | head -n 2 | tr '\n' '|' | grep -qx "dpkg --print-foreign-architectures|dpkg --add-architecture arm64|" ||
  fail "the architecture is not added first: $(calls)"
install=$(calls | grep '^apt-get -q install')
for package in lintian clang libbenchmark-dev g++-aarch64-linux-gnu libgtest-dev:arm64 qemu-user-static; do
  [[ " $install " == *" $package "* ]] || fail "$package not installed: $install"
done
[[ " $install " == *" tmux "* ]] && fail "tmux installed again: $install"

case_name="all, everything there: no apt-get"
machine 0 "$test_packages $(sed -n 's/^ *"3 \([^ ]*\) .*/\1/p' "$source_dir/tools/deps.sh")" arm64
deps all
expect_status 0
calls | grep -q apt-get && fail "apt-get ran: $(calls)"

case_name="no dpkg-query (not Debian): nothing to do, not a word"
machine 0 ""
mkdir "$scratch/plain-bin"
for tool in grep env cat; do ln -s "$(command -v "$tool")" "$scratch/plain-bin/"; done
ln -s "$bin/id" "$scratch/plain-bin/"
(cd "$source_dir" && MACHINE=$machine PATH="$scratch/plain-bin" "$(command -v bash)" tools/deps.sh test \
  >"$scratch/out" 2>"$scratch/err")
status=$?
expect_status 0
[ -s "$scratch/err" ] || [ -s "$scratch/out" ] && fail "said $(cat "$scratch/out" "$scratch/err")"

# make test and make run with a package that cannot be installed: nothing configured or built.
for target in test run; do
  case_name="make $target without the packages and without root: stops before any build"
  machine 1000 "ninja-build g++ make"
  (cd "$source_dir" && unset MAKEFLAGS MAKELEVEL MFLAGS &&
   MACHINE=$machine PATH="$bin:$PATH" make --no-print-directory "$target" >"$scratch/out" 2>"$scratch/err")
  status=$?
  [ "$status" -ne 0 ] || fail "make $target succeeded"
  calls | grep -q '^cmake' && fail "cmake ran: $(calls)"
  grep -q "installing them needs root: run  sudo bash tools/deps.sh" "$scratch/err" ||
    fail "no line naming the command: $(cat "$scratch/err")"
done

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "tools/deps.sh: every case as expected"
