#!/usr/bin/env bash
# Runs each libFuzzer target for a few seconds from the seed corpus (tests/data, examples,
# fuzz/regressions). Usage: run_fuzzers.sh FUZZ_BUILD_DIR SOURCE_DIR SECONDS
set -euo pipefail
build=$1
src=$2
seconds=${3:-10}
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
find "$src/tests/data" "$src/examples" "$src/fuzz/regressions" -type f \
  \( -name '*.dxf' -o -path '*/regressions/*' \) -exec cp {} "$corpus/" \; 2>/dev/null || true
for target in fuzz_line_readers fuzz_load fuzz_load_save fuzz_save_image fuzz_render fuzz_dump \
    fuzz_load_binary; do
  mkdir -p "$corpus/$target"
  echo "fuzzing $target for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/$target" -max_total_time="$seconds" -max_len=65536 \
    -dict="$src/fuzz/dxf.dict" -print_final_stats=0 "$corpus/$target" "$corpus" \
    >"$corpus/$target.log" 2>&1 || { tail -40 "$corpus/$target.log"; exit 1; }
done
echo "fuzz: 7 passed, 0 failed"
