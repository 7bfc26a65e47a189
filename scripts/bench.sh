#!/usr/bin/env bash
# The project's benchmark command (not part of the tests). Builds the Linux i386 release
# build and the peers, writes the benchmark drawings once into build/bench/workloads, and
# prints two tables of medians: the plug-in's load and save, timed around its exports by
# the benchmark's host, against the bare tokenizer and writer floors, `gvzdxf info`, dxflib
# and ezdxf, with peak memory and system calls; the last row loads the real drawings of
# the corpus one after another. The tables are also kept in build/bench/results.md.
#   bash scripts/bench.sh            the tables (about 15 minutes; BENCH_REPS=n runs, default
#                                    5; BENCH_ONLY=plan,nested only those rows)
#   bash scripts/bench.sh --micro    the micro-benchmarks (line readers, load and save)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh bench
cmake --preset release >/dev/null
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
cmake --build --preset release -j "$jobs"

if [ "${1:-}" = "--micro" ]; then
  shift
  mkdir -p build/bench
  for b in build/release/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    (cd build/bench && "../../$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@")
  done
  exit 0
fi

bin=build/bench/bin
mkdir -p "$bin" build/bench/out
flags=(-O2 -std=c++17 -Wall -Wextra)
g++ "${flags[@]}" -o "$bin/make_workloads" bench/make_workloads.cpp
g++ "${flags[@]}" -o "$bin/bare_tokenizer" bench/peers/bare_tokenizer.cpp
g++ "${flags[@]}" -m32 -msse2 -mfpmath=sse -o "$bin/bare_tokenizer32" bench/peers/bare_tokenizer.cpp
g++ "${flags[@]}" -o "$bin/bare_writer" bench/peers/bare_writer.cpp
g++ "${flags[@]}" -o "$bin/dxflib_reader" bench/peers/dxflib_reader.cpp -ldxflib
g++ "${flags[@]}" -o "$bin/dxflib_writer" bench/peers/dxflib_writer.cpp -ldxflib

# The drawings are written again only when their generator changed.
work=build/bench/workloads
stamp=$(sha256sum bench/make_workloads.cpp | cut -c1-16)
if [ "$(cat "$work/stamp" 2>/dev/null)" != "$stamp" ]; then
  echo "bench: writing the drawings into $work" >&2
  rm -rf "$work" && mkdir -p "$work"
  "$bin/make_workloads" "$work"
  echo "$stamp" > "$work/stamp"
fi
# The binary rows: two of the drawings group for group in binary form.
for text in lines-lf plan; do
  binary=${text%-lf}-binary
  [ -f "$work/$binary.dxf" ] ||
    /usr/bin/python3 tests/tools/binary_dxf.py groups "$work/$text.dxf" "$work/$binary.dxf"
done

# The real drawings: those of the corpus check's packages, and ../shared/drawings when it
# is there.
corpus=build/bench/corpus.txt
{ for p in librecad-data openscad-testing-data; do dpkg -L "$p" 2>/dev/null; done |
    grep -i '\.dxf$' | sort -u
  [ -d ../shared/drawings ] && find ../shared/drawings -iname '*.dxf' | sort
  true; } > "$corpus"

/usr/bin/python3 bench/run_bench.py "$bin" build/release "$work" build/bench/out \
  "${BENCH_REPS:-5}" "$corpus" | tee build/bench/results.md
