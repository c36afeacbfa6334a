#!/bin/sh
# The litter check (tests/no_litter.sh) run from a checkout under /tmp, as a clone there runs
# it: the checkout and its build folders stay in sight of the command, at their paths, and what
# the command writes there stays; what it leaves in /tmp or in its TMPDIR still fails it, and
# its own status passes through. And from the sources where they are. Each case runs with the
# private /tmp where the system gives one (as root), else with the listings compared.
# Usage: no_litter_test.sh <source folder>
set -u
source_dir=$(cd "$1" && pwd -P)
checkout=$(mktemp -d /tmp/tumbril-checkout.XXXXXX)
litter=/tmp/tumbril-litter.$$
trap 'rm -rf "$checkout" "$litter"' EXIT
mkdir "$checkout/tests" "$checkout/build"
cp "$source_dir/tests/no_litter.sh" "$checkout/tests/"
echo sources >"$checkout/CMakeLists.txt"
# A suite of this run's own, whatever suite may run this one.
unset TUMBRIL_OWN_TMP

failures=0 grace=5
# check <what> <expected status> <stderr pattern or ""> <folder> <command...>
check() {
  what=$1 expected=$2 pattern=$3 folder=$4
  shift 4
  status=0
  (cd "$folder" && TUMBRIL_LITTER_GRACE=$grace sh "$checkout/tests/no_litter.sh" "$@") \
    >"$checkout/out" 2>"$checkout/err" </dev/null || status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL: $what: status $status, not $expected"; sed 's/^/  /' "$checkout/err"
    failures=$((failures + 1))
  elif [ -n "$pattern" ] && ! grep -q -- "$pattern" "$checkout/err"; then
    echo "FAIL: $what: no \"$pattern\" on stderr:"; sed 's/^/  /' "$checkout/err"
    failures=$((failures + 1))
  fi
  # The processes it reports, which the cases below leave running on purpose: ended, once
  # their command lines show them to be those.
  for pid in $(sed -n 's/^  process \([0-9]*\).*/\1/p' "$checkout/err"); do
    case $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) in
      "sleep 30 " | "tail -f /dev/null "*) kill "$pid" ;;
    esac
  done
  rm -f "$checkout/out" "$checkout/err" "$litter"
}

check "the checkout is in sight, by its path and from its folder" 0 "" "$checkout" \
  sh -c 'test -r CMakeLists.txt && test -r "$0/CMakeLists.txt" && test -d "$0/build"' "$checkout"
check "what the command builds in the checkout stays" 0 "" "$checkout" \
  sh -c 'echo built >build/program'
[ "$(cat "$checkout/build/program" 2>/dev/null)" = built ] ||
  { echo "FAIL: the build folder's file is not there afterwards"; failures=$((failures + 1)); }
check "a working folder of the checkout's" 0 "" "$checkout/build" \
  sh -c 'test -r program && test -r ../CMakeLists.txt'
check "a file left in /tmp" 1 "$litter" "$checkout" sh -c "echo x >$litter"
check "a file left in TMPDIR" 1 "left-behind" "$checkout" sh -c 'echo x >"$TMPDIR/left-behind"'
check "the command's own status" 3 "" "$checkout" sh -c 'exit 3'
check "a failing command that leaves litter still fails" 3 "$litter" "$checkout" \
  sh -c "echo x >$litter; exit 3"
check "nothing left: the check passes" 0 "" "$checkout" \
  sh -c 'echo x >"$TMPDIR/own" && rm "$TMPDIR/own"'
# Processes: one that ends within the grace period is no litter; one that runs on in TMPDIR,
# or names it on its command line, is (no grace: reported at once).
check "a process that ends soon after the command" 0 "" "$checkout" \
  sh -c '(cd "$TMPDIR" && exec sleep 0.5) &'
# Each command waits until its process is in place (in TMPDIR, or named so), which a loaded
# machine may take a while to get to.
grace=0
check "a process left in TMPDIR" 1 "process [0-9]* (in " "$checkout" \
  sh -c '(cd "$TMPDIR" && exec sleep 30) &
    until [ "$(readlink /proc/$!/cwd)" = "$TMPDIR" ]; do sleep 0.01; done'
check "a process that names TMPDIR" 1 "process [0-9]*: tail -f" "$checkout" \
  sh -c '(exec tail -f /dev/null "$TMPDIR/none" >/dev/null 2>&1) &
    until grep -q -a -F "$TMPDIR" /proc/$!/cmdline 2>/dev/null; do sleep 0.01; done'
grace=5
# The sources themselves, wherever they are.
check "from the sources" 0 "" "$source_dir" sh -c 'test -r CMakePresets.json'

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "the litter check: every case as expected"
