#!/bin/sh
# Runs a command (a test suite) and fails when it leaves anything behind: a file or folder in
# the temporary folders, a tmux socket, a process. The command gets a fresh TMPDIR of its own,
# which must be empty afterwards. What ignores TMPDIR lands in /tmp or in tmux's socket folder
# /tmp/tmux-$UID, which other work on the machine may use at the same time: where a private
# mount namespace can be had, the command runs with a /tmp of its own, so that everything new
# there is the command's; elsewhere the listings before and after are compared, and only the
# entries of this user count. The private /tmp hides nothing the command works in: a checkout
# (and so its build folders) or a working folder under /tmp is bound through into it, at the
# same path.
set -eu

if [ -z "${TUMBRIL_OWN_TMP:-}" ] && unshare --mount --propagation private true 2>/dev/null; then
  checkout=$(cd "$(dirname "$0")/.." && pwd -P)
  # The new /tmp is made aside, in a folder of the old one, which goes again afterwards; the
  # folders to keep are bound into it, and then it is moved over /tmp.
  stage=$(mktemp -d /tmp/tumbril-own-tmp.XXXXXX)
  status=0
  unshare --mount --propagation private sh -c '
    set -eu
    stage=$1 checkout=$2 work=$3
    shift 3
    keep() {
      case $1 in
        /tmp/?*) mkdir -p "$stage/${1#/tmp/}" && mount --bind "$1" "$stage/${1#/tmp/}" ;;
      esac
    }
    mount -t tmpfs -o mode=1777 tumbril-tmp "$stage"
    keep "$checkout"
    case $work in "$checkout" | "$checkout"/*) ;; *) keep "$work" ;; esac
    mount --move "$stage" /tmp
    TUMBRIL_OWN_TMP=1 TMPDIR=/tmp exec sh "$@"' sh "$stage" "$checkout" "$(pwd -P)" "$0" "$@" ||
    status=$?
  rmdir "$stage"
  exit $status
fi

uid=$(id -u)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tumbril-suite.XXXXXX")
listing() {  # the entries of this user in /tmp and tmux's socket folder, one path a line
  for folder in /tmp "/tmp/tmux-$uid"; do
    [ -d "$folder" ] && find "$folder" -mindepth 1 -maxdepth 1 -user "$uid" -print
  done | grep -vxF "$scratch" | sort || true
}
# The processes that run in the scratch folder, or name it on their command line: one find and
# one grep over every process (the grep reads the folder's name from standard input, so that
# its own command line, which it reads too, does not name it).
processes() {
  for link in $(find /proc/[0-9]*/cwd -maxdepth 0 \( -lname "$scratch" -o -lname "$scratch/*" \) \
                   2>/dev/null); do
    p=${link%/cwd}
    echo "${p#/proc/} (in $(readlink "$link" 2>/dev/null))"
  done
  for file in $(echo "$scratch" | grep -laF -f - /proc/[0-9]*/cmdline 2>/dev/null); do
    p=${file%/cmdline}
    echo "${p#/proc/}: $(tr '\0' ' ' <"$file" 2>/dev/null)"
  done
}

before=$(listing)
status=0
TMPDIR=$scratch "$@" || status=$?

# A process may take a moment to end once the command has: TUMBRIL_LITTER_GRACE seconds (5).
tries=0
while [ -n "$(processes)" ] && [ $tries -lt $((${TUMBRIL_LITTER_GRACE:-5} * 2)) ]; do
  sleep 0.5
  tries=$((tries + 1))
done
left=$(processes)
after=$(listing | { if [ -n "$before" ]; then grep -vxF -e "$before"; else cat; fi; } || true)
inside=$(ls -A "$scratch")
if [ -n "$inside$after$left" ]; then
  echo "the command left things behind:" >&2
  [ -n "$inside" ] && echo "$inside" | sed "s|^|  $scratch/|" >&2
  [ -n "$after" ] && echo "$after" | sed 's/^/  /' >&2
  [ -n "$left" ] && echo "$left" | sed 's/^/  process /' >&2
  [ $status -ne 0 ] || status=1
fi
rm -rf "$scratch"
exit $status
