#!/usr/bin/env bash
# Installs the Debian packages that the builds and tests need, when they are missing (as
# root, with apt-get). Safe to run again: it asks apt only for what is not installed.
#
#   setup.sh build   only what the Linux i386 build of the plug-in and gvzdxf needs
#   setup.sh test    that and everything the tests need (the default)
#   setup.sh bench   that and what the benchmark command needs besides
set -euo pipefail

BUILD_PACKAGES=(
  g++-multilib cmake ninja-build                  # the Linux i386 build
)
TEST_PACKAGES=(
  libgtest-dev:i386 libbenchmark-dev:i386         # tests and benchmarks, i386 libraries
  g++-mingw-w64-i686 g++-mingw-w64-i686-posix     # the Windows i686 build
  wine wine32:i386                                # running it
  clang libclang-rt-14-dev                        # the libFuzzer targets
  clang-format                                    # the format check (.clang-format)
  librsvg2-bin python3-ezdxf librecad             # other programs that check our output
  python3-matplotlib python3-numpy                # ezdxf's drawing add-on: the picture check
  librecad-data openscad-testing-data             # real drawings for the corpus check
  fonts-wqy-zenhei                                # CJK glyphs, to look at rendered texts
)
BENCH_PACKAGES=(
  libdxflib-dev                                   # the peer reader and writer (native)
  strace                                          # system calls of a load
)

case "${1:-test}" in
  build) PACKAGES=("${BUILD_PACKAGES[@]}") ;;
  test) PACKAGES=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  bench) PACKAGES=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}") ;;
  *) echo "usage: setup.sh [build|test|bench]" >&2; exit 2 ;;
esac

SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}" >&2
case " ${missing[*]}" in
  *:i386*)
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      $SUDO dpkg --add-architecture i386
    fi
    ;;
esac
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
