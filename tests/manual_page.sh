#!/bin/sh
# Renders the manual page with groff (every warning on) and with man, and fails when either
# says anything on standard error: groff exits 0 even when it warns.
page=$1
[ -r "$page" ] || { echo "no manual page at $page"; exit 1; }
for tool in groff man; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (groff-base, man-db)"; exit 1; }
done
status=0
warnings=$(groff -ww -z -man "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "groff: $warnings"; status=1; }
warnings=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man: $warnings"; status=1; }
grep -q '^\.TH TUMBRILCOXAST 1 "[0-9-]*" "tumbrilcoxast [0-9.]*"' "$page" ||
  { echo "the header names no version"; status=1; }
exit $status
