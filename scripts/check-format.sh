#!/usr/bin/env bash
# Checks that every C and C++ file of the repository is formatted as .clang-format says.
#
#   check-format.sh            lists the files clang-format would change; fails if any
#   check-format.sh --fix      formats them in place
#   check-format.sh FILE...    only these files (either mode)
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
if [ "${1:-}" = "--fix" ]; then
  fix=1
  shift
fi
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
  echo "check-format: $clang_format not found (bash scripts/setup.sh test installs it)" >&2
  exit 2
fi

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
fi
# Generated files (a first line that says "do not edit") are left as their generator
# writes them.
kept=()
for f in "${files[@]}"; do
  head -n 1 "$f" | grep -q "do not edit" || kept+=("$f")
done
files=("${kept[@]}")

if [ "$fix" -eq 1 ]; then
  [ ${#files[@]} -eq 0 ] || "$clang_format" -i "${files[@]}"
  exit 0
fi

unformatted=()
for f in "${files[@]}"; do
  if ! "$clang_format" "$f" | cmp -s - "$f"; then
    unformatted+=("$f")
  fi
done
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "check-format: these files are not formatted as .clang-format says:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "fix: bash scripts/check-format.sh --fix (or clang-format -i FILE...)" >&2
  exit 1
fi
