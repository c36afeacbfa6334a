#!/usr/bin/env bash
# Formats every C++ source of the project (src, tests, bench, fuzz) in the style of
# .clang-format, with clang-format 14: other versions format some lines otherwise. With
# --check it changes nothing and fails when a source is not in that style.
set -euo pipefail
cd "$(dirname "$0")/.."

format=
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null && "$candidate" --version | grep -q 'version 14\.'; then
    format=$candidate
    break
  fi
done
if [[ -z $format ]]; then
  echo "clang-format 14 is needed (make deps installs it)" >&2
  exit 1
fi

mapfile -t sources < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) |
                       LC_ALL=C sort)
if [[ ${1:-} == --check ]]; then
  "$format" --dry-run -Werror "${sources[@]}"
  echo "${#sources[@]} sources in the style of .clang-format"
else
  "$format" -i "${sources[@]}"
fi
