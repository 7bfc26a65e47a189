#!/usr/bin/env bash
# Independent readers accept what we write: every drawing that a round trip saves is read
# without an error by python3-ezdxf, which finds the same entities as our image holds,
# and LibreCAD's console converter turns each into a PDF.
source "$(dirname "$0")/helpers.bash"

inputs=()
for f in "$EXAMPLES"/*.dxf "$SOURCE_DIR"/tests/data/samples/*.dxf "$SOURCE_DIR"/tests/data/ezdxf/*.dxf; do
  [ -f "$f" ] && inputs+=("$f")
done

saved=()
for f in "${inputs[@]}"; do
  name=$(basename "$f" .dxf)
  expect 0 "$GVZ" convert "$f" "$TMP/$name.dxf"
  saved+=("$TMP/$name.dxf")
  # Our records by kind, as "KIND=N" words sorted by kind.
  expect 0 "$GVZ" info "$TMP/$name.dxf"
  sed -n '/records:/,/extents:/p' "$TMP/out" | grep -vE 'records:|extents:' |
    awk '{print $1 "=" $2}' | sort | tr '\n' ' ' | sed 's/ $//' >"$TMP/$name.ours"
done

# ezdxf: a strict read and an audit of each file, with its entity counts.
if /usr/bin/python3 "$SOURCE_DIR/tests/tools/check_external_readers.py" "${saved[@]}" >"$TMP/ezdxf.txt"; then
  for file in "${saved[@]}"; do
    name=$(basename "$file" .dxf)
    theirs=$(grep -F "$file: " "$TMP/ezdxf.txt" | sed "s|^$file: ||" | tr ' ' '\n' | sort | tr '\n' ' ' | sed 's/ $//')
    ours=$(cat "$TMP/$name.ours")
    [ "$theirs" = "$ours" ] || fail "$name: ezdxf finds '$theirs', our image holds '$ours'"
  done
else
  fail "ezdxf could not read what we wrote: $(grep ERROR "$TMP/ezdxf.txt" | head -5)"
fi

# LibreCAD: each file becomes a PDF (it hangs on some unreadable input: a time limit).
if command -v librecad >/dev/null; then
  for file in "${saved[@]}"; do
    name=$(basename "$file" .dxf)
    (cd "$TMP" && QT_QPA_PLATFORM=offscreen timeout 120 librecad dxf2pdf -a "$name.dxf" </dev/null >/dev/null 2>&1)
    head -c 4 "$TMP/$name.pdf" 2>/dev/null | grep -q '%PDF' || fail "LibreCAD made no PDF of $name.dxf"
  done
else
  fail "librecad is not installed (scripts/setup.sh installs it)"
fi

finish
