# convert --out-dir with --jobs: the same files on four threads as on one, names that
# collide, an output that would replace its input, and a bad file in a batch.
source "$(dirname "$0")/helpers.bash"

# Twelve inputs: the samples under several names (the plug-in shares nothing between
# calls, so equal inputs on different threads must give equal outputs).
mkdir -p "$TMP/in"
inputs=()
for copy in 1 2 3 4; do
  for name in floorplan mechanical model3d; do
    cp "$EXAMPLES/$name.dxf" "$TMP/in/$name-$copy.dxf"
    inputs+=("$TMP/in/$name-$copy.dxf")
  done
done

expect 0 "$GVZ" convert --out-dir "$TMP/one" --jobs 1 "${inputs[@]}"
expect 0 "$GVZ" convert --out-dir "$TMP/four" --jobs=4 "${inputs[@]}"
[ "$(grep -c ' -> ' "$TMP/out")" = 12 ] || fail "--jobs 4 did not report twelve files"
for input in "${inputs[@]}"; do
  base=$(basename "$input")
  [ -s "$TMP/one/$base" ] || fail "--jobs 1 wrote no $base"
  cmp -s "$TMP/one/$base" "$TMP/four/$base" || fail "$base differs between --jobs 1 and 4"
done
[ "$(ls "$TMP/four" | wc -l)" = 12 ] || fail "--jobs 4 left other files: $(ls "$TMP/four")"
cmp -s "$TMP/one/floorplan-1.dxf" "$TMP/one/floorplan-4.dxf" ||
  fail "one drawing converted twice gives two files"
# The single-file form writes what the batch writes.
expect 0 "$GVZ" convert --size 800x600 "$EXAMPLES/floorplan.dxf" "$TMP/single.dxf"
cmp -s "$TMP/single.dxf" "$TMP/one/floorplan-1.dxf" || fail "convert IN OUT differs from --out-dir"

# Two inputs of one name would overwrite each other: refused before anything is done.
mkdir -p "$TMP/other"
cp "$EXAMPLES/floorplan.dxf" "$TMP/other/floorplan-1.dxf"
expect 2 "$GVZ" convert --out-dir "$TMP/clash" "$TMP/in/floorplan-1.dxf" "$TMP/other/floorplan-1.dxf"
expect_in err "would both be written to $TMP/clash/floorplan-1.dxf"
[ -e "$TMP/clash" ] && fail "a refused batch made its directory"

# An output that is the input itself is refused, and the input stays as it was.
expect 1 "$GVZ" convert --out-dir "$TMP/other" "$TMP/other/floorplan-1.dxf"
expect_in err "the output would replace the input"
cmp -s "$TMP/other/floorplan-1.dxf" "$EXAMPLES/floorplan.dxf" || fail "the input was changed"

# A broken file fails alone; the others are converted.
head -n 300 "$EXAMPLES/model3d.dxf" > "$TMP/in/broken.dxf"
expect 1 "$GVZ" convert --out-dir "$TMP/mixed" --jobs 3 "$TMP/in/broken.dxf" "${inputs[@]:0:5}"
expect_in err "$TMP/in/broken.dxf: line 300: load failed"
[ -e "$TMP/mixed/broken.dxf" ] && fail "the broken file left an output"
[ "$(ls "$TMP/mixed" | wc -l)" = 5 ] || fail "the good files of the batch were not all written"

# Memory: four drawings that each convert within the process's memory but not all at once
# (under an address-space limit that one job needs): --jobs 4 still converts every one,
# the same as alone. Not under the sanitizers, whose shadow memory no such limit allows.
if ! grep -q 'GVZ_SANITIZE:BOOL=ON' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
  python3 - "$TMP/mem.dxf" <<'PY'
import sys
out = ["  0", "SECTION", "  2", "ENTITIES"]
for i in range(100000):
    out += ["  0", "LINE", "  8", "0", " 10", f"{i % 100}.5", " 20", f"{i // 100}.25",
            " 11", f"{i % 100 + 1}.5", " 21", f"{i // 100}.75"]
out += ["  0", "ENDSEC", "  0", "EOF"]
open(sys.argv[1], "w").write("\n".join(out) + "\n")
PY
  mkdir -p "$TMP/mem"
  for i in 1 2 3 4; do cp "$TMP/mem.dxf" "$TMP/mem/m$i.dxf"; done
  limit=60000
  until (ulimit -v $limit; "$GVZ" convert "$TMP/mem.dxf" "$TMP/mem-alone.dxf" >/dev/null 2>&1); do
    limit=$((limit + 20000))
    [ $limit -gt 2000000 ] && { fail "no memory limit lets one conversion through"; break; }
  done
  # Room for the threads' stacks and arenas too, far from what four at once need.
  limit=$((limit + 60000))
  (ulimit -v $limit; "$GVZ" convert --jobs 4 --out-dir "$TMP/mem-out" "$TMP"/mem/m*.dxf \
    >"$TMP/out" 2>"$TMP/err")
  status=$?
  [ "$status" = 0 ] || fail "--jobs 4 within $limit KB exited $status: $(head -c 600 "$TMP/err")"
  for i in 1 2 3 4; do
    cmp -s "$TMP/mem-out/m$i.dxf" "$TMP/mem-alone.dxf" || fail "m$i.dxf differs from its conversion alone"
  done
fi

finish
