# A stop during a batch: the running load or save stops with error 1, no file is left
# half written, the files not yet started are not converted, and the status says which
# signal stopped it.
source "$(dirname "$0")/helpers.bash"

# A drawing of 20000 lines, converted in about a tenth of a second; forty of them.
python3 - "$TMP/big.dxf" <<'PY'
import sys
out = ["  0", "SECTION", "  2", "ENTITIES"]
for i in range(20000):
    out += ["  0", "LINE", "  8", "0", " 62", str(i % 7 + 1), " 10", f"{i % 100}.5",
            " 20", f"{i // 100}.25", " 11", f"{i % 100 + 1}.5", " 21", f"{i // 100}.75"]
out += ["  0", "ENDSEC", "  0", "EOF"]
open(sys.argv[1], "w").write("\n".join(out) + "\n")
PY
mkdir -p "$TMP/in"
inputs=()
for i in $(seq 10 49); do
  ln -s "$TMP/big.dxf" "$TMP/in/big$i.dxf"
  inputs+=("$TMP/in/big$i.dxf")
done
expect 0 "$GVZ" convert "$TMP/big.dxf" "$TMP/reference.dxf"

# Every stop signal, and a second Ctrl-C, stops the batch the same way: the status is
# 128 and the first signal's number.
for c in "INT|130" "TERM|143" "HUP|129" "INT INT|130"; do
  signals=${c%|*}
  want=${c#*|}
  out="$TMP/converted-${signals// /-}"
  "$GVZ" convert --out-dir "$out" "${inputs[@]}" >"$TMP/out.txt" 2>"$TMP/err.txt" &
  pid=$!
  # Stop once the first file is done.
  for _ in $(seq 1 200); do
    grep -q ' -> ' "$TMP/out.txt" 2>/dev/null && break
    sleep 0.05
  done
  for s in $signals; do
    kill -"$s" "$pid" 2>/dev/null  # the second may find it ended
    sleep 0.02
  done
  wait "$pid"
  status=$?
  [ "$status" = "$want" ] || fail "a batch stopped by $signals exited $status, not $want: $(cat "$TMP/err.txt")"
  grep -qF "file(s) not converted" "$TMP/err.txt" || fail "$signals: no word of the files left out: $(cat "$TMP/err.txt")"
  written=$(ls "$out" | wc -l)
  [ "$written" -ge 1 ] && [ "$written" -lt 40 ] || fail "$signals: $written files were written"
  # Every file there is whole: a stopped save leaves nothing behind, hidden files included.
  for f in "$out"/* "$out"/.[!.]*; do
    [ -e "$f" ] || continue
    case "$f" in
      *.dxf) cmp -s "$f" "$TMP/reference.dxf" || fail "$signals: $(basename "$f") is not a whole conversion" ;;
      *) fail "$signals: a stray file is left: $(basename "$f")" ;;
    esac
  done
done

finish
