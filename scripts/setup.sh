#!/usr/bin/env bash
# Installs every Debian package that the builds and tests need, when it is missing
# (as root, with apt-get). Safe to run again: it asks apt only for what is not installed.
set -euo pipefail

PACKAGES=(
  g++-multilib cmake ninja-build                  # the Linux i386 build
  libgtest-dev:i386 libbenchmark-dev:i386         # tests and benchmarks, i386 libraries
  g++-mingw-w64-i686 g++-mingw-w64-i686-posix     # the Windows i686 build
  wine wine32:i386                                # running it
  clang libclang-rt-14-dev                        # the libFuzzer targets
  librsvg2-bin python3-ezdxf librecad             # other programs that check our output
  fonts-wqy-zenhei                                # CJK glyphs, to look at rendered texts
)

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
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
