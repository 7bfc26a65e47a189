# Every command on the sample drawings, the help, the usage errors and the messages of
# files that fail.
source "$(dirname "$0")/helpers.bash"

# The records of a drawing by kind, as info prints them.
record_lines() { sed -n '/records:/,/extents:/p' "$TMP/out" | grep -v extents; }

for name in floorplan mechanical model3d; do
  dxf="$EXAMPLES/$name.dxf"
  expect 0 "$GVZ" info "$dxf"
  expect_in out "$dxf: DXF file"
  expect_in out "device: "
  record_lines > "$TMP/$name.kinds"
  [ -s "$TMP/$name.kinds" ] || fail "info $name printed no records"

  # A converted drawing loads again into the same records.
  expect 0 "$GVZ" convert "$dxf" "$TMP/$name.out.dxf"
  expect_in out "$TMP/$name.out.dxf"
  expect 0 "$GVZ" info "$TMP/$name.out.dxf"
  record_lines | diff "$TMP/$name.kinds" - >/dev/null ||
    fail "$name: the converted drawing holds other records: $(record_lines)"

  expect 0 "$GVZ" render "$dxf" "$TMP/$name.svg"
  python3 -c 'import sys, xml.etree.ElementTree as E
root = E.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag' "$TMP/$name.svg" ||
    fail "$name: the SVG does not parse as SVG"

  expect 0 "$GVZ" dump "$dxf"
  cp "$TMP/out" "$TMP/$name.json"
  python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
assert d["header"]["tag"] == "VECTOR_DXF"
assert len(d["records"]) == d["header"]["blockCount"] > 0' "$TMP/$name.json" ||
    fail "$name: the dump is not the image as JSON"
  expect 0 "$GVZ" dump "$dxf"
  cmp -s "$TMP/out" "$TMP/$name.json" || fail "$name: two dumps of one drawing differ"
done

# The texts of the pictures in UTF-8, special codes drawn as their characters.
grep -qF 'Café corner' "$TMP/floorplan.svg" || fail "the code page 1252 text is not decoded"
grep -qF 'Stairs 35°' "$TMP/floorplan.svg" || fail "%%d is not a degree sign"
grep -qF '72 m²' "$TMP/floorplan.svg" || fail "\\U+00B2 is not decoded"
grep -qF 'フランジ板 (鋼)' "$TMP/mechanical.svg" || fail "the Shift-JIS title is not decoded"
grep -qF '120±0.1' "$TMP/mechanical.svg" || fail "%%p is not a plus-minus sign"
grep -qF '⌀40 H7' "$TMP/mechanical.svg" || fail "%%c is not a diameter sign"
# White walls on a dark page.
grep -qF '<rect width="800" height="552" fill="#000000"/>' "$TMP/floorplan.svg" ||
  fail "the floor plan's white walls are not on a dark page"
# The dump keeps the text's bytes as read, only decoded.
grep -qF '"value":"Stairs 35%%d"' "$TMP/floorplan.json" || fail "the dump changed a text"

# The pictures shown in the README are what render draws now.
for name in floorplan mechanical; do
  cmp -s "$TMP/$name.svg" "$EXAMPLES/$name.svg" ||
    fail "examples/$name.svg is not what render draws; render it again"
done

# --size fits the drawing into that many pixels.
expect 0 "$GVZ" render --size 400x400 "$EXAMPLES/floorplan.dxf" "$TMP/small.svg"
grep -qF 'width="400" height="276"' "$TMP/small.svg" || fail "--size is not used"

# Help and version.
expect 0 "$GVZ" --version
expect_in out "gvzdxf "
expect 0 "$GVZ" --help
expect_in out "usage: gvzdxf COMMAND"
for command in info convert render dump; do
  expect 0 "$GVZ" "$command" --help
  expect_in out "usage: gvzdxf $command"
done

# Usage errors: status 2 and the usage on stderr, before any file is touched.
while IFS= read -r args; do
  # shellcheck disable=SC2086
  expect 2 "$GVZ" $args
  expect_in err "usage: gvzdxf"
done <<'CASES'

frob
info
info --bogus a.dxf
convert a.dxf
convert --jobs 0 --out-dir d a.dxf
convert --jobs many --out-dir d a.dxf
render a.dxf
render --size 0x5 a.dxf b.svg
render --size 800 a.dxf b.svg
render --background mauve a.dxf b.svg
dump a.dxf b.dxf
CASES

# Failed files: status 1, the file named and what is wrong with it.
: > "$TMP/empty.dxf"
printf 'hello\n' > "$TMP/note.dxf"
expect 1 "$GVZ" info "$TMP/missing.dxf"
expect_in err "$TMP/missing.dxf: identification failed: cannot open the file (error 6)"
expect 1 "$GVZ" render "$TMP/empty.dxf" "$TMP/empty.svg"
expect_in err "$TMP/empty.dxf: load failed: the file is empty (error 6)"
[ -e "$TMP/empty.svg" ] && fail "a failed render left a picture"
expect 1 "$GVZ" dump "$TMP/note.dxf"
expect_in err "$TMP/note.dxf: load failed: not a DXF file (error 6)"

# What is not a regular file fails at once and says what it is (a FIFO without a writer
# would otherwise wait forever: timeout turns that into a failure).
mkfifo "$TMP/pipe.dxf"
mkdir "$TMP/folder.dxf"
for c in "pipe.dxf|a FIFO (named pipe)" "folder.dxf|a directory"; do
  name=${c%%|*}
  for command in info dump; do
    expect 1 timeout 20 "$GVZ" $command "$TMP/$name"
    expect_in err "$TMP/$name: "
    expect_in err "failed: not a regular file: ${c#*|} (error 6)"
  done
done
expect 1 timeout 20 "$GVZ" render /dev/zero "$TMP/zero.svg"
expect_in err "/dev/zero: load failed: not a regular file: a device (error 6)"
expect 1 timeout 20 "$GVZ" convert "$TMP/pipe.dxf" "$TMP/pipe.out.dxf"
[ -e "$TMP/pipe.out.dxf" ] && fail "a failed convert of a FIFO left an output file"
# Nor is a FIFO opened as a save's target, after a binary load too (whose place the kit
# keeps); timeout -s KILL, since a save stops at SIGTERM only where it checks for it.
expect 1 timeout -s KILL 20 "$GVZ" convert "$SOURCE_DIR/tests/data/binary/nested_r12.dxf" \
  "$TMP/pipe.dxf"
expect_in err "$TMP/pipe.dxf: save failed: not a regular file: a FIFO (named pipe) (error 6)"

# A save that cannot write says so, with no line number of the load before it.
expect 1 "$GVZ" convert "$EXAMPLES/mechanical.dxf" "$TMP/no/such/dir/out.dxf"
expect_in err "gvzdxf: $TMP/no/such/dir/out.dxf: save failed: cannot write the file: no such file or directory (error 6)"

# A target that a save may not replace whole is refused, says why, and keeps its bytes.
printf 'old drawing' > "$TMP/readonly.dxf"
chmod 0444 "$TMP/readonly.dxf"
printf 'old drawing' > "$TMP/linked.dxf"
ln "$TMP/linked.dxf" "$TMP/linked-too.dxf"
for c in "readonly.dxf|the file is read-only" \
         "linked.dxf|the file has 1 other hard link(s), which a new file would split from it"; do
  name=${c%%|*}
  expect 1 "$GVZ" convert "$EXAMPLES/mechanical.dxf" "$TMP/$name"
  expect_in err "gvzdxf: $TMP/$name: save failed: ${c#*|} (error 6)"
  [ "$(cat "$TMP/$name")" = "old drawing" ] || fail "a refused save changed $name"
done
chmod 0644 "$TMP/readonly.dxf"

# A picture replaces its target the way a save does: through a link, keeping the mode.
printf 'old picture' > "$TMP/picture.svg"
chmod 0600 "$TMP/picture.svg"
ln -s picture.svg "$TMP/picture-link.svg"
expect 0 "$GVZ" render "$EXAMPLES/mechanical.dxf" "$TMP/picture-link.svg"
[ -L "$TMP/picture-link.svg" ] || fail "render replaced the link"
[ "$(stat -c %a "$TMP/picture.svg")" = 600 ] || fail "render changed the picture's mode"
grep -q '</svg>' "$TMP/picture.svg" || fail "render did not write through the link"

# A drawing cut off inside its ENTITIES section: the line where reading stopped.
head -n 700 "$EXAMPLES/floorplan.dxf" > "$TMP/cut.dxf"
expect 1 "$GVZ" convert "$TMP/cut.dxf" "$TMP/cut.out.dxf"
expect_in err "gvzdxf: $TMP/cut.dxf: line 700: load failed: the drawing ends too early"
[ -e "$TMP/cut.out.dxf" ] && fail "a failed convert left an output file"
# One bad file does not stop the others, but the status says so.
expect 1 "$GVZ" info "$EXAMPLES/model3d.dxf" "$TMP/cut.dxf" "$EXAMPLES/mechanical.dxf"
expect_in out "$EXAMPLES/mechanical.dxf: DXF file"
expect_in err "line 700"

# info names what the drawing holds that the image cannot show, with a count per name,
# in ENTITIES and BLOCKS alike; the entities it reads are not listed.
printf '0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nREGION\n0\nLINE\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nSHAPE\n8\n0\n0\nLINE\n11\n1\n0\nSHAPE\n0\nREGION\n0\nENDSEC\n0\nEOF\n' >"$TMP/passed.dxf"
expect 0 "$GVZ" info "$TMP/passed.dxf"
expect_in out "passed over: 4 entities"
grep -qE '^    REGION +2$' "$TMP/out" || fail "REGION is not counted twice: $(cat "$TMP/out")"
grep -qE '^    SHAPE +2$' "$TMP/out" || fail "SHAPE is not counted twice: $(cat "$TMP/out")"
expect 0 "$GVZ" info "$EXAMPLES/mechanical.dxf"
grep -q 'passed over' "$TMP/out" && fail "a drawing of read entities lists some as passed over"
# Entities of paper space and of layers that are off or frozen are not drawn: info counts
# them (in a block, an entity on layer 0 takes the INSERT's layer and is not counted).
printf '0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nOFF\n70\n0\n62\n-1\n0\nLAYER\n2\nICE\n70\n1\n62\n5\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nLINE\n8\nICE\n0\nLINE\n8\n0\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nOFF\n0\nLINE\n11\n1\n0\nCIRCLE\n67\n1\n40\n1\n0\nINSERT\n8\nICE\n2\nB\n0\nLINE\n67\n1\n8\nOFF\n0\nENDSEC\n0\nEOF\n' >"$TMP/hidden.dxf"
expect 0 "$GVZ" info "$TMP/hidden.dxf"
expect_in out "passed over in paper space: 1 entities"
expect_in out "passed over on layers that are off or frozen: 4 entities"
# A sheet alone: its paper space is drawn.
printf '0\nSECTION\n2\nENTITIES\n0\nLINE\n67\n1\n11\n1\n0\nENDSEC\n0\nEOF\n' >"$TMP/sheet.dxf"
expect 0 "$GVZ" info "$TMP/sheet.dxf"
grep -q 'paper space' "$TMP/out" && fail "a sheet's paper space is counted as passed over"
expect_in out "LINE      1"
# An entity without a reader that carries proxy graphics is drawn from them, not passed over.
printf '0\nSECTION\n2\nENTITIES\n0\nNEWTHING\n8\n0\n92\n20\n310\n14000000010000000C0000000E00000001000000\n100\nAcDbNewThing\n0\nREGION\n8\n0\n0\nENDSEC\n0\nEOF\n' >"$TMP/proxy.dxf"
expect 0 "$GVZ" info "$TMP/proxy.dxf"
expect_in out "passed over: 1 entities"
grep -qE '^    NEWTHING' "$TMP/out" && fail "an entity drawn from its proxy graphics is listed: $(cat "$TMP/out")"
# A DIMENSION draws its block; the two whose block is missing (or not named) are passed over.
printf '0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\n*D1\n0\nLINE\n11\n1\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nDIMENSION\n2\n*D1\n0\nDIMENSION\n2\n*D2\n0\nDIMENSION\n70\n32\n0\nENDSEC\n0\nEOF\n' >"$TMP/dims.dxf"
expect 0 "$GVZ" info "$TMP/dims.dxf"
expect_in out "passed over: 2 entities"
grep -qE '^    DIMENSION +2$' "$TMP/out" || fail "DIMENSIONs without block are not listed: $(cat "$TMP/out")"
grep -qE '^    LINE +1$' "$TMP/out" || fail "the dimension's block is not drawn: $(cat "$TMP/out")"
# A HATCH pattern too dense to draw is drawn as its outline, and info says so.
printf '0\nSECTION\n2\nENTITIES\n0\nHATCH\n70\n0\n91\n1\n92\n3\n72\n0\n73\n1\n93\n3\n10\n0\n20\n0\n10\n9\n20\n0\n10\n0\n20\n9\n78\n1\n53\n0\n43\n0\n44\n0\n45\n0\n46\n0.0001\n79\n0\n0\nENDSEC\n0\nEOF\n' >"$TMP/dense.dxf"
expect 0 "$GVZ" info "$TMP/dense.dxf"
expect_in out "HATCHes drawn as their outline, their patterns too dense: 1 (a pattern draws at most 20000 dashes and dots)"
grep -qE '^    POLYLINE +1$' "$TMP/out" || fail "the dense HATCH is not its outline: $(cat "$TMP/out")"
# The scan for passed-over names reads the file in chunks of 1 MiB: a CR LF or a lone CR
# at the end of a chunk still ends one line.
for end in crlf cr; do
  for shift in 0 1 2; do
    python3 - "$TMP/big.dxf" "$end" "$shift" <<'PY'
import sys
path, end, shift = sys.argv[1], sys.argv[2].encode(), int(sys.argv[3])
eol = b"\r\n" if end == b"crlf" else b"\r"
head = b"0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nREGION\r\n1\r\n"
pad = (1 << 20) - 1 - shift - len(head)  # the long value's line end starts at 1 MiB - 1 - shift
with open(path, "wb") as f:
    f.write(head + b"x" * pad + eol)
    f.write(b"0\r\nSHAPE\r\n0\r\nLINE\r\n11\r\n1\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n")
PY
    expect 0 "$GVZ" info "$TMP/big.dxf"
    grep -qE '^    SHAPE +1$' "$TMP/out" && grep -qE '^    REGION +1$' "$TMP/out" ||
      fail "names around a chunk end ($end, $shift) are not counted once: $(cat "$TMP/out")"
  done
done

finish
