#!/usr/bin/env bash
# Runs each libFuzzer target of fuzz/targets.txt for a few seconds from the seed corpus
# (tests/data, examples, fuzz/regressions), each with its longest input from there.
# Usage: run_fuzzers.sh FUZZ_BUILD_DIR SOURCE_DIR SECONDS
set -euo pipefail
build=$1
src=$2
seconds=${3:-10}
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
find "$src/tests/data" "$src/examples" "$src/fuzz/regressions" -type f \
  \( -name '*.dxf' -o -path '*/regressions/*' \) -exec cp {} "$corpus/" \; 2>/dev/null || true
count=0
while read -r target loads host maxlen longlen; do
  mkdir -p "$corpus/$target"
  echo "fuzzing $target for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$maxlen" \
    -dict="$src/fuzz/dxf.dict" -print_final_stats=0 "$corpus/$target" "$corpus" \
    </dev/null >"$corpus/$target.log" 2>&1 || { tail -40 "$corpus/$target.log"; exit 1; }
  count=$((count + 1))
done < <(grep '^fuzz_' "$src/fuzz/targets.txt")
echo "fuzz: $count passed, 0 failed"
