#!/bin/sh
# Renders the manual page with groff (every warning on) and with man, and fails when either
# says anything on standard error (groff exits 0 even when it warns), when a line is wider than
# 80 columns, a section is missing, or the exit statuses are out of order.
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
# Within 80 columns on an 80-column terminal, counted in characters of a UTF-8 locale.
widest=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null | LC_ALL=C.UTF-8 wc -L)
[ "$widest" -le 80 ] || { echo "a line of $widest columns at MANWIDTH=80"; status=1; }
for section in SYNOPSIS DESCRIPTION "EXIT STATUS" FILES BUGS AUTHORS "SEE ALSO"; do
  grep -q "^\.SH $section\$" "$page" || { echo "no section $section"; status=1; }
done
# The statuses, each a tagged paragraph, in numeric order and each once.
statuses=$(sed -n '/^\.SH EXIT STATUS/,/^\.SH /p' "$page" | sed -n '/^\.TP/{n;s/^\.B \([0-9]*\)$/\1/p;}')
[ -n "$statuses" ] && printf '%s\n' "$statuses" | sort -n -u -c 2>/dev/null ||
  { echo "exit statuses out of numeric order:" $statuses; status=1; }
exit $status
