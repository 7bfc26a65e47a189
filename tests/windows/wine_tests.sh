#!/usr/bin/env bash
# Tests the Windows build under Wine: the DLL's exports by name and ordinal, no maths of
# the C runtime or the x87 in it, and that every drawing loads to the same image, bit for
# bit, and saves to the same bytes as on the Linux build, also when the host set the x87
# to 53 or 24 bits of precision first. Then the proofs of the Linux build's ctest, on the
# shipped DLLs: fault sweeps, truncations, the thread test and the fuzz replays.
# Usage: wine_tests.sh LINUX_BUILD_DIR MINGW_BUILD_DIR SOURCE_DIR
set -euo pipefail
linux=$1
mingw=$2
src=$3

export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$mingw/wineprefix}
export WINEPATH="$mingw;$mingw/tests/host"  # the DLLs, and GvzTestSeams.dll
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

lhost=$linux/tests/host/gvz_test_host
whost=$mingw/tests/host/gvz_test_host.exe
# The host runs to compare with the plain Linux run: name and command prefix.
runs=("linux-x87-24:$lhost --x87 24" "wine:wine $whost" "wine-x87-53:wine $whost --x87 53"
      "wine-x87-24:wine $whost --x87 24")

cd "$src"
# Every drawing of the repository, and generated ones with arcs and texts under turned,
# scaled and mirrored INSERTs in nested blocks, in every spelling of numbers, and each of
# those in binary form too.
mkdir "$work/generated"
python3 tests/windows/make_drawings.py "$work/generated"
for f in "$work"/generated/placed_*.dxf; do
  python3 tests/tools/binary_dxf.py groups "$f" "$work/generated/binary_$(basename "$f")"
done
drawings=()
while IFS= read -r f; do drawings+=("$f"); done < <(
  { ls examples/*.dxf; find tests/data -name '*.dxf'; ls "$work"/generated/*.dxf; } | sort)
[ ${#drawings[@]} -gt 0 ] || { echo "no drawings found"; exit 1; }

# Exports and identification.
if wine "$whost" check "${drawings[0]}" >"$work/check.txt"; then
  ok
else
  bad "export and identification checks"; cat "$work/check.txt"
fi

# The plug-in computes its angles and lengths itself: no x87 trigonometry or remainder
# in either DLL, and no hypot of the C runtime.
for dll in GvzDxf.dll GvzCom.dll; do
  x87=$(i686-w64-mingw32-objdump -d "$mingw/$dll" |
        grep -cE '\s(fsin|fcos|fsincos|fptan|fpatan|fprem1?|fyl2x|fyl2xp1|f2xm1|fscale)\s' || true)
  imports=$(i686-w64-mingw32-objdump -p "$mingw/$dll" | grep -cE '\s_?(hypot|sin|cos|atan2?|fmod|pow)$' || true)
  if [ "$x87" -eq 0 ] && [ "$imports" -eq 0 ]; then
    ok
  else
    bad "$dll has $x87 x87 maths instructions and $imports maths imports of the C runtime"
  fi
done

# The shipped DLLs: without symbols, and their header names Windows Vista (6.0), the
# oldest with every function they import; gvzdxf.exe is large-address-aware.
header() { i686-w64-mingw32-objdump -p "$1" | awk -v k="$2" '$1 == k { print $2 }'; }
for dll in GvzDxf.dll GvzCom.dll; do
  f=$mingw/$dll
  version="$(header "$f" MajorOSystemVersion).$(header "$f" MinorOSystemVersion)"
  subsystem="$(header "$f" MajorSubsystemVersion).$(header "$f" MinorSubsystemVersion)"
  symbols=$(i686-w64-mingw32-objdump -t "$f" | grep -c '^\[' || true)
  if [ "$version" = 6.0 ] && [ "$subsystem" = 6.0 ] && [ "$symbols" -eq 0 ]; then
    ok
  else
    bad "$dll: Windows $version, subsystem $subsystem, $symbols symbols (want 6.0, 6.0, none)"
  fi
done
if (( $(header "$mingw/tools/gvzdxf.exe" Characteristics) & 0x20 )); then
  ok
else
  bad "gvzdxf.exe is not large-address-aware"
fi

# Compares one host command over a list of files between the plain Linux run and the
# other runs: `compare WHAT COMMAND FILE...` (COMMAND dump or digest).
compare() {
  local what=$1 command=$2
  shift 2
  "$lhost" "$command" "$@" >"$work/linux.$what" || true
  for run in "${runs[@]}"; do
    local name=${run%%:*} cmd=${run#*:}
    $cmd "$command" "$@" | tr -d '\r' >"$work/$name.$what" || true
    if cmp -s "$work/linux.$what" "$work/$name.$what"; then
      ok
    else
      bad "$what: the $name images differ from the Linux build's:"
      diff "$work/linux.$what" "$work/$name.$what" | cut -c1-200 | head -20
    fi
  done
}

# Saves the files in every run and compares the bytes: `compare_saves WHAT FILE...`.
compare_saves() {
  local what=$1
  shift
  mkdir -p "$work/saves-linux-$what"
  "$lhost" saves "$work/saves-linux-$what" "$@" >/dev/null || true
  for run in "${runs[@]}"; do
    local name=${run%%:*} cmd=${run#*:}
    mkdir -p "$work/saves-$name-$what"
    $cmd saves "$work/saves-$name-$what" "$@" >/dev/null || true
    if diff -r "$work/saves-linux-$what" "$work/saves-$name-$what" >"$work/saves.diff"; then
      ok
    else
      bad "$what: files saved by the $name run differ from the Linux build's:"
      head -5 "$work/saves.diff"
    fi
  done
}

# Whole images (every byte of every record and of the blocks it owns) and saved bytes.
compare images dump "${drawings[@]}"
compare_saves drawings "${drawings[@]}"

# More TEXTs than a process gets movable blocks: the blocks beyond are fixed memory.
python3 tests/windows/make_drawings.py --texts 70000 "$work/texts-70000.dxf"
compare large digest "$work/texts-70000.dxf"
compare_saves large "$work/texts-70000.dxf"
if ! grep -q ': [0-9a-f]\{16\}$' "$work/wine.large"; then
  bad "the drawing of 70000 TEXTs did not load under Wine: $(cat "$work/wine.large")"
fi

# The real drawings of the LibreCAD library, when installed: digests of the same dumps.
if [ -d /usr/share/librecad ]; then
  find /usr/share/librecad -name '*.dxf' | sort >"$work/library.list"
  compare library digest "@$work/library.list"
  compare_saves library "@$work/library.list"
fi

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

# The proofs of the Linux build's ctest, on the shipped DLLs, whose imports of global
# memory, file output and the C heap the test host hooks (tests/host/ImportHooks.h): every
# allocation, reallocation and lock of each sample's load and save, every file operation
# of its save and every progress report of either fails in turn (a stride beyond 400);
# every prefix of each sample loads or fails with a code (a stride beyond 8192 bytes);
# 8 threads load and save them all at once, 4 rounds, as a serial run does; each fuzz
# target replays its seeds and the kept regressions. Nothing may stay live, no file is
# left beside a target, a refused target keeps its bytes.
samples=()
while IFS= read -r f; do samples+=("$f"); done < <(
  { ls examples/*.dxf; find tests/data -name '*.dxf'; echo "$work/generated/placed_short.dxf"; } | sort)
proof() {  # NAME COMMAND...: runs a proof under Wine; its last line is its summary
  local name=$1
  shift
  local start=$SECONDS
  if wine "$@" >"$work/$name.txt" 2>&1; then
    ok
  else
    # A proof that ended without naming a failure (a crash of the host, Wine giving up)
    # shows its last lines instead, and the other proofs still run.
    bad "$name under Wine:"
    grep -a FAILED "$work/$name.txt" | head -20 || tail -n 20 "$work/$name.txt"
  fi
  echo "wine $name ($((SECONDS - start)) s): $(tail -n 1 "$work/$name.txt" | tr -d '\r')"
}
proof sweep "$whost" sweep "${samples[@]}"
awk '/ points, / { n++; sub(/ points,.*/, ""); sub(/.*: /, ""); p += $0 }
     END { print "wine sweep: " n " drawings, " p " fault and stop points" }' "$work/sweep.txt"
proof truncate "$whost" truncate "${samples[@]}"
awk '/ prefixes, / { n++; sub(/ prefixes,.*/, ""); sub(/.*: /, ""); p += $0 }
     END { print "wine truncate: " n " drawings, " p " prefixes" }' "$work/truncate.txt"
proof threads "$whost" threads 8 4 "${samples[@]}"
for target in $(awk '/^fuzz_/ { print $1 }' "$src/fuzz/targets.txt"); do
  proof "$target" "$mingw/fuzz/$target.exe" tests/data examples fuzz/regressions
done

echo "wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
