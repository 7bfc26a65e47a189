#!/usr/bin/env bash
# The corpus check: every real DXF drawing that the installed Debian packages ship (the
# CAD part library of librecad-data, the test drawings of openscad-testing-data) is loaded by gvzdxf, and each must lie wholly
# inside its picture. The drawings are read where the packages put them, never copied.
# usage: run_corpus.sh BUILD_DIR SOURCE_DIR
# Exit 77 (skipped) when no package with drawings is installed.
set -euo pipefail
build=$1
source=$2
gvzdxf=$build/tools/gvzdxf

packages=(librecad-data openscad-testing-data)
mapfile -t files < <(for p in "${packages[@]}"; do dpkg -L "$p" 2>/dev/null; done |
                     grep -i '\.dxf$' | sort -u)
if [ ${#files[@]} -eq 0 ]; then
  echo "corpus: none of ${packages[*]} is installed; skipped"
  exit 77
fi
# Every file's line goes to corpus.txt in the build directory; shown here are the files
# not wholly inside their picture, or that failed, and the summary.
out=$build/corpus.txt
status=0
python3 "$source/tests/corpus/corpus_check.py" "$gvzdxf" "${files[@]}" >"$out" || status=$?
grep -v 'inside 100.00 %' "$out" || true
echo "corpus: one line per file in $out"
exit $status
