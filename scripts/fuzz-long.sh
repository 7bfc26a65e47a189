#!/usr/bin/env bash
# Long fuzzing runs, one process per target, all at once, each with its own corpus.
# Usage: scripts/fuzz-long.sh RUN_DIR [SECONDS (3700)] [TARGETS...]
# Builds the fuzz preset into RUN_DIR/build, a build folder of the run's own: the targets
# load libGvzCom.so from their build folder, so a rebuild of build/fuzz (the test command
# makes one) must not swap the library under a running fuzzer. Keeps for each target
# RUN_DIR/TARGET/{corpus,artifacts,fuzz.log}. Crashes do
# not end a run (fork mode); every input that found one is in its artifacts folder: add it
# to fuzz/regressions/ with its fix. At the end it prints executions per second and the
# crashes of each target.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
run=${1:?usage: scripts/fuzz-long.sh RUN_DIR [SECONDS] [TARGETS...]}
seconds=${2:-3700}
shift $(($# >= 2 ? 2 : 1))
targets=("$@")
[ ${#targets[@]} -gt 0 ] ||
  targets=(fuzz_load fuzz_load_save fuzz_save_image fuzz_render fuzz_dump fuzz_line_readers
           fuzz_load_binary)

mkdir -p "$run/seeds"
run=$(cd "$run" && pwd)
cmake --preset fuzz -B "$run/build" >/dev/null
cmake --build "$run/build" -j 6
cp fuzz/dxf.dict "$run/"
find tests/data examples -name '*.dxf' -exec cp {} "$run/seeds/" \;
find fuzz/regressions -type f ! -name .keep -exec cp {} "$run/seeds/" \;
git -C "$src" log --oneline -1 > "$run/COMMIT" 2>/dev/null || true

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$run/$t/corpus" "$run/$t/artifacts"
  (cd "$run/$t" && ASAN_OPTIONS=detect_leaks=1 exec "$run/build/fuzz/$t" -fork=1 -ignore_crashes=1 \
     -ignore_timeouts=1 -ignore_ooms=1 -max_total_time="$seconds" -print_final_stats=1 \
     -max_len=65536 -timeout=30 -rss_limit_mb=2560 -dict="$run/dxf.dict" \
     -artifact_prefix="$run/$t/artifacts/" "$run/$t/corpus" "$run/seeds" >"$run/$t/fuzz.log" 2>&1) &
  pids+=($!)
done
echo "fuzzing ${targets[*]} for ${seconds}s in $run"
wait "${pids[@]}" || true
for t in "${targets[@]}"; do
  last=$(grep -E '^#[0-9]+' "$run/$t/fuzz.log" | tail -n 1)
  crashes=$(find "$run/$t/artifacts" -type f | wc -l)
  echo "$t: $last; $crashes input(s) in artifacts"
done
