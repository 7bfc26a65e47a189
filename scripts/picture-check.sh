#!/usr/bin/env bash
# The picture check over real drawings: GvzDxf's picture of each drawing against ezdxf's
# drawing add-on's picture of its model space (tests/picture/picture_check.py). Over the
# drawings of the Debian packages librecad-data and openscad-testing-data, read where the
# packages put them, and over ../shared/drawings when it is there; a summary line for each
# set. Builds the linux preset first.
#
#   bash scripts/picture-check.sh [--keep DIR] [--jobs N]
#
# One line per drawing goes to build/linux/picture-<set>.txt; --keep DIR writes both
# pictures and their differences for each drawing into DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
keep=()
while [ $# -gt 0 ]; do
  case $1 in
    --keep) keep=(--keep "$2"); shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "usage: picture-check.sh [--keep DIR] [--jobs N]" >&2; exit 2 ;;
  esac
done
bash scripts/setup.sh test
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" >/dev/null
build=$root/build/linux

check() {  # set name, files...
  local name=$1
  shift
  [ $# -gt 0 ] || { echo "picture check: $name: no drawings"; return; }
  /usr/bin/python3 tests/picture/picture_check.py --gvzdxf "$build/tools/gvzdxf" --jobs "$jobs" \
    "${keep[@]}" --out "$build/picture-$name.txt" "$@" | tail -n 1 | sed "s/^picture check:/picture check ($name):/"
}

mapfile -t debian < <(for p in librecad-data openscad-testing-data; do dpkg -L "$p" 2>/dev/null; done |
                      grep -i '\.dxf$' | sort -u)
check debian "${debian[@]}"
if [ -d ../shared/drawings ]; then
  mapfile -t shared < <(find ../shared/drawings -iname '*.dxf' | sort)
  check shared "${shared[@]}"
fi
