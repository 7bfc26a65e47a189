#!/usr/bin/env bash
# Builds everything and runs every test: the format check, the Linux i386 build, the
# sanitizer build, the Windows i686 build under Wine, and the fuzz targets' replay of their
# corpora.
# Installs what is missing first (scripts/setup.sh, as root).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8

bash scripts/setup.sh test

step() { printf '\n=== %s\n' "$*"; }

build() {  # preset
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

step "Format check (.clang-format)"
bash scripts/check-format.sh

step "Linux i386 build and tests"
build linux
(cd build/linux && ctest --output-on-failure -j "$jobs")

step "Sanitizer build (ASan + UBSan) and tests"
build sanitize
(cd build/sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
   UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j "$jobs")

step "Windows i686 build, tested under Wine"
build mingw
bash tests/windows/wine_tests.sh "$root/build/linux" "$root/build/mingw" "$root"

if [ -f fuzz/CMakeLists.txt ]; then
  step "Fuzz targets (clang, libFuzzer): build and a short run over the seed corpus"
  build fuzz
  bash fuzz/run_fuzzers.sh "$root/build/fuzz" "$root" 10
fi

step "All tests passed"
