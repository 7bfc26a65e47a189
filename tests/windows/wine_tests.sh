#!/usr/bin/env bash
# Tests the Windows build under Wine: the DLL's exports by name and ordinal, and that
# loading and saving every sample gives the same results as the Linux build.
# Usage: wine_tests.sh LINUX_BUILD_DIR MINGW_BUILD_DIR SOURCE_DIR
set -euo pipefail
linux=$1
mingw=$2
src=$3

export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$mingw/wineprefix}
export WINEPATH=$mingw
export GVZDXF_PLUGIN=$linux/libGvzDxf.so
if [ ! -d "$WINEPREFIX" ]; then
  wineboot -i >/dev/null 2>&1 || true
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
ok() { passed=$((passed + 1)); }
bad() { failed=$((failed + 1)); echo "FAILED: $*"; }

cd "$src"
samples=()
for f in examples/*.dxf tests/data/samples/*.dxf tests/data/ezdxf/*.dxf; do
  [ -f "$f" ] && samples+=("$f")
done
[ ${#samples[@]} -gt 0 ] || { echo "no sample drawings found"; exit 1; }

# Exports and identification.
if wine "$mingw/tests/host/gvz_test_host.exe" check "${samples[0]}" >"$work/check.txt"; then
  ok
else
  bad "export and identification checks"; cat "$work/check.txt"
fi

# Loads: the image summaries of both builds are the same.
wine "$mingw/tests/host/gvz_test_host.exe" load "${samples[@]}" | tr -d '\r' >"$work/win.txt" || true
"$linux/tests/host/gvz_test_host" load "${samples[@]}" >"$work/linux.txt" || true
if diff -u "$work/linux.txt" "$work/win.txt"; then ok; else bad "load summaries differ"; fi

# Saves: byte-identical files.
for f in "${samples[@]}"; do
  name=$(basename "$f" .dxf)
  "$linux/tests/host/gvz_test_host" save "$f" "$work/$name.linux.dxf" >/dev/null || true
  wine "$mingw/tests/host/gvz_test_host.exe" save "$f" "$work/$name.win.dxf" >/dev/null || true
  if [ -f "$work/$name.linux.dxf" ] && cmp -s "$work/$name.linux.dxf" "$work/$name.win.dxf"; then
    ok
  else
    bad "saved $f differs between the builds (or was not written)"
  fi
done

# The Windows gvzdxf.exe converts to the same bytes as the Linux one (it finds its DLLs
# through WINEPATH; GVZDXF_PLUGIN is cleared so it loads the DLL, not the Linux library).
for f in examples/*.dxf; do
  [ -f "$f" ] || continue
  name=$(basename "$f" .dxf)
  "$linux/tools/gvzdxf" convert "$f" "$work/$name.cli-linux.dxf" >/dev/null 2>&1 || true
  GVZDXF_PLUGIN= wine "$mingw/tools/gvzdxf.exe" convert "$f" "$work/$name.cli-win.dxf" >/dev/null 2>&1 || true
  if [ -f "$work/$name.cli-linux.dxf" ] && cmp -s "$work/$name.cli-linux.dxf" "$work/$name.cli-win.dxf"; then
    ok
  else
    bad "gvzdxf.exe converted $f to other bytes than the Linux gvzdxf (or wrote nothing)"
  fi
done

# A save keeps what its target was under Windows too: a read-only target and one with
# another hard link are refused with error 6 and keep their bytes, and a target path of
# 259 characters (MAX_PATH less its NUL) saves with nothing left beside it.
sample=examples/mechanical.dxf
mkdir -p "$work/keep"
for c in "read-only" "hard-linked"; do
  target="$work/keep/$c.dxf"
  printf 'old drawing' > "$target"
  case "$c" in
    read-only) chmod 0444 "$target" ;;
    hard-linked) ln "$target" "$work/keep/$c.other" ;;
  esac
  if GVZDXF_PLUGIN= wine "$mingw/tools/gvzdxf.exe" convert "$sample" "$target" >/dev/null 2>"$work/keep.err"; then
    bad "gvzdxf.exe replaced a $c target"
  elif [ "$(cat "$target")" != "old drawing" ]; then
    bad "a refused $c target lost its bytes"
  elif ! grep -q "error 6" "$work/keep.err"; then
    bad "a $c target failed without error 6: $(cat "$work/keep.err")"
  else
    ok
  fi
  chmod 0644 "$target"
done
[ "$(ls -A "$work/keep" | wc -l)" = 3 ] || bad "refused saves left files: $(ls -A "$work/keep")"
# Wine shows / as drive Z:, so the Windows path is the Linux one and two characters.
deep="$work/deep"
while [ $((${#deep} + 2 + 1 + 40)) -lt 259 ]; do
  room=$((259 - 2 - 1 - 40 - ${#deep} - 1))
  [ $room -gt 60 ] && room=60
  [ $room -lt 1 ] && break
  deep="$deep/$(printf 'd%.0s' $(seq 1 $room))"
done
mkdir -p "$deep"
name=$(printf 'n%.0s' $(seq 1 $((259 - 2 - ${#deep} - 1 - 4)))).dxf
long="$deep/$name"
if [ $((${#long} + 2)) != 259 ]; then
  bad "the long target path is $((${#long} + 2)) characters, not 259"
elif GVZDXF_PLUGIN= wine "$mingw/tools/gvzdxf.exe" convert "$sample" "$long" >/dev/null 2>"$work/long.err" &&
   cmp -s "$long" "$work/mechanical.cli-win.dxf" && [ "$(ls -A "$deep" | wc -l)" = 1 ]; then
  ok
else
  bad "a target path of 259 characters did not save cleanly: $(cat "$work/long.err"; ls -A "$deep")"
fi

echo "wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
