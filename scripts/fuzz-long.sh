#!/usr/bin/env bash
# Long fuzzing runs of the targets of fuzz/targets.txt, all at once, one process a target
# with inputs up to its max_len, and for a target with a long_len a second process beside
# it (TARGET-long) with inputs up to that length and a corpus of its own.
# Usage: scripts/fuzz-long.sh RUN_DIR [SECONDS (3700)] [TARGETS...]
# Builds the fuzz preset (optimised, with the sanitizers) into RUN_DIR/build, a build
# folder of the run's own: the targets load libGvzCom.so from their build folder, so a
# rebuild of build/fuzz (the test command makes one) must not swap the library under a
# running fuzzer. Keeps for each run RUN_DIR/RUN/{corpus,artifacts,fuzz.log}. Crashes do
# not end a run (fork mode); every input that found one is in its artifacts folder: add
# it to fuzz/regressions/ with its fix; the inputs that took over 10 s (slow-unit-*) are
# kept there too. At the end it prints each run's executions per second over the whole run
# and what it found, and exits 1 when a run found an input that failed (a crash, a leak, a
# timeout, memory beyond the limit) or a load target's run made fewer than 1,000
# executions a second.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
run=${1:?usage: scripts/fuzz-long.sh RUN_DIR [SECONDS] [TARGETS...]}
seconds=${2:-3700}
shift $(($# >= 2 ? 2 : 1))
wanted=" $* "
min_rate=1000

mkdir -p "$run/seeds"
run=$(cd "$run" && pwd)
cmake --preset fuzz -B "$run/build" >/dev/null
cmake --build "$run/build" -j 6
cp fuzz/dxf.dict "$run/"
find tests/data examples -name '*.dxf' -exec cp {} "$run/seeds/" \;
find fuzz/regressions -type f ! -name .keep -exec cp {} "$run/seeds/" \;
git -C "$src" log --oneline -1 > "$run/COMMIT" 2>/dev/null || true

# One run: its folder name, the target, the longest input.
start() {
  local name=$1 target=$2 maxlen=$3
  mkdir -p "$run/$name/corpus" "$run/$name/artifacts"
  (cd "$run/$name" && ASAN_OPTIONS=detect_leaks=1 exec "$run/build/fuzz/$target" -fork=1 \
     -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -max_total_time="$seconds" \
     -print_final_stats=1 -max_len="$maxlen" -timeout=30 -rss_limit_mb=2560 \
     -dict="$run/dxf.dict" -artifact_prefix="$run/$name/artifacts/" "$run/$name/corpus" \
     "$run/seeds" </dev/null >"$run/$name/fuzz.log" 2>&1) &
  pids+=($!)
  runs+=("$name")
}

pids=()
runs=()
declare -A loads
while read -r target load host maxlen longlen; do
  [ "$wanted" = "  " ] || [[ $wanted == *" $target "* ]] || continue
  start "$target" "$target" "$maxlen"
  loads[$target]=$load
  if [ "$longlen" != "-" ]; then
    start "$target-long" "$target" "$longlen"
  fi
done < <(grep '^fuzz_' fuzz/targets.txt)
[ ${#runs[@]} -gt 0 ] || { echo "no such target: $wanted" >&2; exit 2; }
echo "fuzzing ${runs[*]} for ${seconds}s in $run"
wait "${pids[@]}" || true

# libFuzzer's reports in fork mode give the runs so far (#N), the time (time: Ns) and the
# rate of its last job alone (exec/s); a run's rate is its runs over its time.
status=0
for name in "${runs[@]}"; do
  last=$(grep -E '^#[0-9]+: ' "$run/$name/fuzz.log" | tail -n 1 || true)
  done_runs=$(sed -nE 's/^#([0-9]+):.*/\1/p' <<<"$last")
  elapsed=$(sed -nE 's/.* time: ([0-9]+)s.*/\1/p' <<<"$last")
  rate=0
  [ "${elapsed:-0}" -gt 0 ] && rate=$((${done_runs:-0} / elapsed))
  crashes=$(find "$run/$name/artifacts" -type f ! -name 'slow-unit-*' | wc -l)
  slow=$(find "$run/$name/artifacts" -type f -name 'slow-unit-*' | wc -l)
  note=""
  if [ "${loads[$name]:-no}" = yes ] && [ "$rate" -lt $min_rate ]; then
    note=" (below $min_rate)"
    status=1
  fi
  [ "$crashes" -eq 0 ] || status=1
  echo "$name: $rate executions a second$note, ${done_runs:-0} in ${elapsed:-0} s;" \
    "$crashes input(s) that failed, $slow slow input(s) in artifacts"
done
exit $status
