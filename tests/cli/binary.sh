#!/usr/bin/env bash
# Binary DXF drawings. ezdxf writes the project's drawings, and every tenth drawing of the
# corpus packages when they are installed, twice from one document: as binary and as text
# (whose reals carry all their digits, so both hold the same values). The two give the
# same `gvzdxf dump` (the image, its texts decoded by the code page gvzdxf finds), the same
# `info` (the entities passed over among it) and the same bytes of `convert`, an AC1006
# text file either way; so do the project's text drawings and their binary forms written
# group for group, and the binary drawings (the real ones of ../shared/drawings too) and
# their text forms. A cut binary drawing fails at the byte where reading stopped, and a
# limit met in a binary drawing is named as in a text one.
source "$(dirname "$0")/helpers.bash"

inputs=()
for f in "$EXAMPLES"/*.dxf "$SOURCE_DIR"/tests/data/{ezdxf,golden,render,samples}/*.dxf; do
  [ -f "$f" ] && inputs+=("$f")
done
mapfile -t corpus < <(for p in librecad-data openscad-testing-data; do dpkg -L "$p" 2>/dev/null; done |
                      grep -i '\.dxf$' | sort -u | awk 'NR % 10 == 1')
inputs+=("${corpus[@]}")

mkdir "$TMP/forms"
# ezdxf refuses a few corpus drawings (it says which on stderr): those are left out.
/usr/bin/python3 "$SOURCE_DIR/tests/tools/binary_dxf.py" ezdxf "$TMP/forms" "${inputs[@]}" \
  >"$TMP/pairs" 2>"$TMP/ezdxf.err" || true
[ "$(wc -l <"$TMP/pairs")" -ge $((${#inputs[@]} - ${#corpus[@]})) ] ||
  fail "ezdxf wrote too few pairs: $(head -c 600 "$TMP/ezdxf.err")"
# same_output NAME TEXT BINARY: the two give the same dump, info and converted bytes.
same_output() {
  local name=$1 text=$2 binary=$3 command
  for command in dump info convert; do
    local args=("$command" "$text") binargs=("$command" "$binary")
    [ "$command" = convert ] && args+=("$TMP/text.out") && binargs+=("$TMP/binary.out")
    # What names the file itself (info's first line, convert's "IN -> OUT") is left out.
    "$GVZ" "${args[@]}" 2>"$TMP/text.err" | grep -v "DXF file, \| -> \|loaded in" >"$TMP/text.txt"
    local text_status=${PIPESTATUS[0]}
    "$GVZ" "${binargs[@]}" 2>"$TMP/binary.err" | grep -v "DXF file, \| -> \|loaded in" >"$TMP/binary.txt"
    local binary_status=${PIPESTATUS[0]}
    if [ "$text_status" != "$binary_status" ]; then
      fail "$name: $command of the text form exits $text_status, of the binary $binary_status: $(head -c 300 "$TMP/binary.err")"
    elif ! cmp -s "$TMP/text.txt" "$TMP/binary.txt"; then
      fail "$name: $command of the binary form differs: $(diff "$TMP/text.txt" "$TMP/binary.txt" | head -4 | cut -c1-200)"
    elif [ "$command" = convert ] && [ "$text_status" = 0 ] && ! cmp -s "$TMP/text.out" "$TMP/binary.out"; then
      fail "$name: the binary form converts to other bytes than the text form"
    fi
  done
}

pairs=0
while read -r k source; do
  head -c 18 "$TMP/forms/$k.binary.dxf" | grep -q "AutoCAD Binary DXF" ||
    fail "$source: ezdxf wrote no binary file"
  same_output "$source" "$TMP/forms/$k.text.dxf" "$TMP/forms/$k.binary.dxf"
  pairs=$((pairs + 1))
done <"$TMP/pairs"

# Every text drawing of the project written group for group as binary.
for f in "$EXAMPLES"/*.dxf "$SOURCE_DIR"/tests/data/*/*.dxf; do
  head -c 18 "$f" | grep -q "AutoCAD Binary DXF" && continue
  python3 "$SOURCE_DIR/tests/tools/binary_dxf.py" groups "$f" "$TMP/groups.dxf" ||
    { fail "$f: no binary form"; continue; }
  same_output "$f" "$f" "$TMP/groups.dxf"
done

# Every binary drawing of the project, and the real ones of ../shared/drawings when it is
# there, against its groups written as text (its reals in digits that read back to them,
# a line feed in a text as ^J).
for f in "$SOURCE_DIR"/tests/data/binary/*.dxf "$SOURCE_DIR"/../shared/drawings/*/*.dxf; do
  [ -f "$f" ] && head -c 18 "$f" | grep -q "AutoCAD Binary DXF" || continue
  python3 "$SOURCE_DIR/tests/tools/binary_dxf.py" text "$f" "$TMP/groups.dxf" ||
    { fail "$f: no text form"; continue; }
  same_output "$f" "$TMP/groups.dxf" "$f"
done

# The saved file is text: AC1006 groups, not the binary sentinel.
expect 0 "$GVZ" convert "$SOURCE_DIR/tests/data/binary/nested_r12.dxf" "$TMP/saved.dxf"
[ "$(head -c 4 "$TMP/saved.dxf")" = "  0"$'\r' ] || fail "convert of a binary drawing wrote no text DXF"
grep -qa "AC1006" "$TMP/saved.dxf" || fail "convert of a binary drawing wrote no AC1006 file"
expect 0 "$GVZ" info "$SOURCE_DIR/tests/data/binary/nested_r12.dxf"
expect_in out "nested_r12.dxf: DXF file"

# Cut inside its ENTITIES section: error 2 at the byte where reading stopped, which is at
# most the length of the cut.
head -c 4000 "$SOURCE_DIR/tests/data/binary/nested_r12.dxf" >"$TMP/cut.dxf"
expect 1 "$GVZ" convert "$TMP/cut.dxf" "$TMP/cut.out.dxf"
grep -qE "^gvzdxf: $TMP/cut.dxf: at byte [0-9]+: load failed: the drawing ends too early" "$TMP/err" ||
  fail "a cut binary drawing: $(cat "$TMP/err")"
at=$(sed -n 's/.*at byte \([0-9]*\):.*/\1/p' "$TMP/err")
[ -n "$at" ] && [ "$at" -le 4000 ] && [ "$at" -gt 3900 ] || fail "stopped at byte '$at' of a cut at 4000"
[ -e "$TMP/cut.out.dxf" ] && fail "a failed convert left an output file"
# A group code of no value type (80): the file is not readable, at that group's byte.
printf 'AutoCAD Binary DXF\r\n\x1a\x00\x00\x00SECTION\x00\x02\x00ENTITIES\x00\x50\x00\x01' >"$TMP/bad.dxf"
expect 1 "$GVZ" info "$TMP/bad.dxf"
expect_in err "gvzdxf: $TMP/bad.dxf: at byte 43: load failed: not a readable DXF file (error 6)"

# A limit that the load meets is named as in the text form: a block that inserts itself.
printf '0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nLOOP\n0\nINSERT\n2\nLOOP\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nLOOP\n0\nENDSEC\n0\nEOF\n' >"$TMP/loop.dxf"
python3 "$SOURCE_DIR/tests/tools/binary_dxf.py" groups "$TMP/loop.dxf" "$TMP/loop-binary.dxf"
expect 1 "$GVZ" info "$TMP/loop-binary.dxf"
grep -qE "at byte [0-9]+: load failed: the block 'LOOP' inserts itself \(error 6\)" "$TMP/err" ||
  fail "a binary block that inserts itself: $(cat "$TMP/err")"

# And an entity named in the reason stands at its byte: a MINSERT of too many cells.
printf '0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n70\n2000\n71\n1000\n0\nENDSEC\n0\nEOF\n' >"$TMP/grid.dxf"
python3 "$SOURCE_DIR/tests/tools/binary_dxf.py" groups "$TMP/grid.dxf" "$TMP/grid-binary.dxf"
expect 1 "$GVZ" info "$TMP/grid-binary.dxf"
expect_in err "load failed: the INSERT of 'B' at byte 126 has 2000 x 1000 cells"

echo "binary: $pairs drawings in both forms"
finish
