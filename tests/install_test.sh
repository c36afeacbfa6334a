#!/bin/sh
# make install and make uninstall (cmake/install.cmake, cmake/uninstall.cmake) on this build,
# under a umask of 002: each destination ($DESTDIR and the prefix) is undone by its own
# uninstall, which removes every file and every folder the install made, and nothing that was
# there before or that someone else put there since; the folders the install makes are 0755.
# Usage: install_test.sh <source folder> <build folder>
set -u
source_dir=$1 build=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/install-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
umask 002
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# install|uninstall <DESTDIR> <prefix>: the make targets' scripts, with records of the test's own.
run() {
  DESTDIR=$2 cmake -DBUILD="$build" -DPREFIX="$3" -DRECORDS="$scratch/records" \
    -P "$source_dir/cmake/$1.cmake" >"$scratch/log" 2>&1
}
# Every path under a folder with its mode, one a line, sorted.
tree() { (cd "$1" && find . -mindepth 1 -printf '%p %m\n' | sort); }

# Three destinations: two prefixes under one DESTDIR, and the first prefix under another. The
# first DESTDIR has folders of its own before: an empty bin/, and share/man/ with a file that
# is not the install's.
first=$scratch/first third=$scratch/third
mkdir -p "$first/usr/local/bin" "$first/usr/local/share/man"
echo page >"$first/usr/local/share/man/other.1"
before=$(tree "$first")

run install "$first" /usr/local || fail "install: $(cat "$scratch/log")"
run install "$first" /opt/dice || fail "second install: $(cat "$scratch/log")"
run install "$third" /usr/local || fail "third install: $(cat "$scratch/log")"
for installed in "$first/usr/local" "$first/opt/dice" "$third/usr/local"; do
  [ -x "$installed/bin/tumbrilcoxast" ] || fail "no program in $installed"
  [ -f "$installed/share/man/man1/tumbrilcoxast.1.gz" ] || fail "no manual page in $installed"
done
# Under umask 002 the folders the installs made would be 0775; those that were there stay.
made=$(find "$third" "$first/opt" "$first/usr/local/share/doc" "$first/usr/local/share/man/man1" \
            -type d ! -perm 0755)
[ -z "$made" ] || fail "folders not 0755: $made"
[ "$(stat -c %a "$first/usr/local/share")" = 775 ] || fail "the folder that was there changed its mode"

# An install again into the first destination: still undone whole, and only it.
run install "$first" /usr/local || fail "install again: $(cat "$scratch/log")"
run uninstall "$first" /usr/local || fail "uninstall: $(cat "$scratch/log")"
[ "$(tree "$first" | grep -v '^\./opt')" = "$before" ] || fail "the first destination is not as before:
$(tree "$first")
expected:
$before"
[ -x "$first/opt/dice/bin/tumbrilcoxast" ] || fail "the first uninstall took the second's program"
[ -x "$third/usr/local/bin/tumbrilcoxast" ] || fail "the first uninstall took the third's program"

# Someone else's file in a folder the install made keeps that folder, and only it.
echo mine >"$first/opt/dice/bin/.mine"
run uninstall "$first" /opt/dice || fail "second uninstall: $(cat "$scratch/log")"
[ "$(tree "$first" | grep '^\./opt')" = "$(printf './opt 755\n./opt/dice 755\n./opt/dice/bin 755\n./opt/dice/bin/.mine 664')" ] ||
  fail "the second destination holds more than the other file and its folders: $(tree "$first")"

# The DESTDIR folder itself, when the install made it.
run uninstall "$third" /usr/local || fail "third uninstall: $(cat "$scratch/log")"
[ -e "$third" ] && fail "the folder DESTDIR, made by the install, is left: $(tree "$third")"

# Undone once: a second uninstall, or one of a destination never installed, says so and fails.
for destination in "$first /usr/local" "$first /usr"; do
  # shellcheck disable=SC2086
  if run uninstall $destination; then
    fail "uninstall of $destination succeeded"
  # cmake wraps its message at its own width.
  elif ! tr -s ' \n' '  ' <"$scratch/log" |
       grep -qF "nothing installed into ${destination% *}${destination#* } by make install"; then
    fail "uninstall of $destination: $(cat "$scratch/log")"
  fi
done
[ -z "$(ls -A "$scratch/records")" ] || fail "records left: $(ls -A "$scratch/records")"

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "install and uninstall: every case as expected"
