# A load that meets one of the plug-in's limits fails with error 6, and gvzdxf says which
# limit it was and the line where reading stopped.
source "$(dirname "$0")/helpers.bash"

python3 - "$TMP" <<'PY'
import sys
tmp = sys.argv[1]

def block(name, body):
    return ["0", "BLOCK", "8", "0", "2", name, "70", "0", "10", "0", "20", "0"] + body + ["0", "ENDBLK"]

def insert(name):
    return ["0", "INSERT", "8", "0", "2", name, "10", "0", "20", "0"]

line = ["0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1", "21", "1"]

def drawing(name, blocks, entities):
    text = ["0", "SECTION", "2", "BLOCKS"] + blocks + ["0", "ENDSEC",
            "0", "SECTION", "2", "ENTITIES"] + line + entities + ["0", "ENDSEC", "0", "EOF"]
    open(f"{tmp}/{name}.dxf", "w").write("\n".join(text) + "\n")

drawing("missing", block("A", line), insert("NOPE"))
drawing("nested-missing", block("A", insert("GONE")), insert("A"))
drawing("self", block("A", line + insert("A")), insert("A"))
drawing("cycle", block("A", insert("B")) + block("B", insert("A")), insert("A"))
chain = []
for i in range(1, 66):
    chain += block(f"L{i}", insert(f"L{i + 1}") if i < 65 else line)
drawing("deep", chain, insert("L1"))
drawing("records", block("X", line * 1000), insert("X") * 1281)
drawing("expansions", block("E0", []) + block("E1", insert("E0") * 1000) +
        block("E2", insert("E1") * 1000), insert("E2") * 2)
drawing("long-name", block("A", line), insert("A" * 256))
PY

for c in "missing|an INSERT names the block 'NOPE', which the drawing does not define" \
         "nested-missing|an INSERT names the block 'GONE', which the drawing does not define" \
         "self|the block 'A' inserts itself" \
         "cycle|the block 'A' inserts itself" \
         "deep|INSERTs nest deeper than 64 levels (an INSERT of 'L1' opens 65)" \
         "records|the drawing expands to more than 1,280,000 records (1281001)" \
         "expansions|the drawing expands more than 1,280,000 INSERTs (2002002)" \
         "long-name|a layer or block name of 256 characters, more than the 255 a name may have"; do
  name=${c%%|*}
  expect 1 "$GVZ" info "$TMP/$name.dxf"
  expect_in err "gvzdxf: $TMP/$name.dxf: line "
  expect_in err ": load failed: ${c#*|} (error 6)"
done

finish
