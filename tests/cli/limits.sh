# A load that meets one of the plug-in's limits fails (error 6, or 3 for a limit of
# memory), and gvzdxf says which limit it was and the line where reading stopped.
source "$(dirname "$0")/helpers.bash"

python3 - "$TMP" <<'PY'
import sys
tmp = sys.argv[1]

def block(name, body, layer="0"):
    return ["0", "BLOCK", "8", layer, "2", name, "70", "0", "10", "0", "20", "0"] + body + ["0", "ENDBLK"]

def insert(name, *groups):
    return ["0", "INSERT", "8", "0", "2", name, "10", "0", "20", "0"] + list(groups)

line = ["0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1", "21", "1"]

def lwpolyline(vertices, bulge):
    body = ["0", "LWPOLYLINE", "8", "0", "90", str(vertices), "70", "0"]
    for i in range(vertices):
        body += ["10", str(i), "20", "0", "42", bulge]
    return body

def drawing(name, blocks, entities, header=()):
    text = (["0", "SECTION", "2", "HEADER"] + list(header) + ["0", "ENDSEC"] +
            ["0", "SECTION", "2", "BLOCKS"] + blocks + ["0", "ENDSEC",
             "0", "SECTION", "2", "ENTITIES"] + line + entities + ["0", "ENDSEC", "0", "EOF"])
    open(f"{tmp}/{name}.dxf", "w").write("\n".join(text) + "\n")

drawing("missing", block("A", line), insert("NOPE"))
drawing("nested-missing", block("A", insert("GONE")), insert("A"))
drawing("self", block("A", line + insert("A")), insert("A"))
drawing("cycle", block("A", insert("B")) + block("B", insert("A")), insert("A"))
drawing("dimension-cycle", block("A", line + ["0", "DIMENSION", "8", "0", "2", "A"]), insert("A"))
chain = []
for i in range(1, 66):
    chain += block(f"L{i}", insert(f"L{i + 1}") if i < 65 else line)
drawing("deep", chain, insert("L1"))
drawing("records", block("X", line * 1000), insert("X") * 1281)
drawing("expansions", block("E0", []) + block("E1", insert("E0") * 1000) +
        block("E2", insert("E1") * 1000), insert("E2") * 2)
drawing("grid-cells", block("G", line), insert("G", "70", "1200", "71", "1200"))
drawing("grid-records", block("G", line * 2), insert("G", "70", "1000", "71", "1000"))
# A grid of cells that make few records each but repeat many groups (entities not read).
drawing("grid-groups", block("W", line + ["0", "REGION", "8", "0"] * 200),
        insert("W", "70", "1000", "71", "1000"))
# An MTEXT of one line more than a load's records.
pieces = ["3", "a\\P" * 80] * 16000 + ["1", "a"]
drawing("mtext-lines", [], ["0", "MTEXT", "8", "0", "10", "0", "20", "0", "40", "1"] + pieces)
drawing("long-block", block("B" * 256, line), [])
drawing("long-insert", block("A", line), insert("N" * 256))
drawing("long-layer", block("A", line), ["0", "INSERT", "8", "L" * 256, "2", "A", "10", "0", "20", "0"])
drawing("header-point", [], [], ["9", "$EXTMIN", "10", "0", "-5", "0"])
drawing("overflow", block("H", ["0", "LINE", "8", "0", "10", "1e308", "20", "0", "11", "0", "21", "0"]),
        insert("H", "41", "10"))
drawing("infinite", [], ["0", "LINE", "8", "0", "10", "1e999", "20", "0", "11", "0", "21", "0"])
# One polyline of more points than one may have: near-full circles, 60 chords each.
drawing("polyline-points", [], lwpolyline(390000, "1e9"))
# Many polylines of fewer: 140 copies of 1000 such circles.
drawing("load-points", block("P", lwpolyline(1000, "1e9")), insert("P") * 140)
PY

# Names of 256 characters, one more than a name may have.
long_b=$(printf 'B%.0s' {1..256})
long_n=$(printf 'N%.0s' {1..256})
long_l=$(printf 'L%.0s' {1..256})
for c in "missing|6|an INSERT names the block 'NOPE', which the drawing does not define" \
         "nested-missing|6|an INSERT names the block 'GONE', which the drawing does not define" \
         "self|6|the block 'A' inserts itself" \
         "cycle|6|the block 'A' inserts itself" \
         "dimension-cycle|6|the block 'A' inserts itself through a DIMENSION" \
         "deep|6|INSERTs nest deeper than 64 levels (an INSERT of 'L1' opens 65)" \
         "records|6|the drawing makes more than 1,280,000 records (1281001)" \
         "expansions|6|the drawing expands more than 1,280,000 INSERTs (2002002; the INSERT of 'E2' at line 20081 expands 1,001,001)" \
         "grid-cells|6|the INSERT of 'G' at line 55 has 1200 x 1200 cells, more than the 1,280,000 INSERT expansions of a load" \
         "grid-records|6|the drawing makes more than 1,280,000 records (2000001; the INSERT of 'G' at line 67 makes 2,000,000)" \
         "grid-groups|6|the INSERTs of the drawing make the reading walk more than 100,000,000 groups of their blocks (407000000; the INSERT of 'W' at line 855 walks 407,000,000)" \
         "mtext-lines|6|the drawing makes more than 1,280,000 records (1280002; the MTEXT at line 29 makes 1,280,001)" \
         "long-block|6|the block name '$long_b' is longer than the 255 characters a block's name may have" \
         "long-insert|6|an INSERT names the block '$long_n', longer than the 255 characters a block's name may have" \
         "long-layer|6|an INSERT names the layer '$long_l', longer than the 255 characters the layer of an INSERT may have" \
         "header-point|6|a point of the HEADER section holds a negative group code" \
         "overflow|6|the geometry of the INSERT of 'H' at line 55 overflows" \
         "infinite|6|the geometry of the LINE at line 29 overflows" \
         "polyline-points|3|the LWPOLYLINE at line 29 has 23,399,941 points (its arcs drawn as chords), more than the 23,342,212 of one polyline" \
         "load-points|3|the polylines of the drawing (its curves drawn as chords) need 8,391,740 points, more than the 8,000,000 one load may hold"; do
  IFS='|' read -r name code reason <<<"$c"
  expect 1 "$GVZ" info "$TMP/$name.dxf"
  expect_in err "gvzdxf: $TMP/$name.dxf: line "
  expect_in err ": load failed: $reason"
  expect_in err "(error $code)"
done

finish
