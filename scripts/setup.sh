#!/usr/bin/env bash
# Installs every Debian package that the builds and tests need, when it is missing.
# Safe to run again: it asks apt only for what is not installed yet.
set -euo pipefail

need_arch_i386() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    APT_UPDATED=0
  fi
}

PACKAGES=(
  g++-multilib cmake ninja-build
  libgtest-dev:i386 libbenchmark-dev:i386
  g++-mingw-w64-i686 g++-mingw-w64-i686-posix wine wine32:i386
  clang libclang-rt-14-dev
  librsvg2-bin python3-ezdxf librecad
)

APT_UPDATED=${APT_UPDATED:-1}
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
$SUDO bash -c "$(declare -f need_arch_i386); need_arch_i386"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
