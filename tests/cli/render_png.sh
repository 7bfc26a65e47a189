# The SVG as a real client draws it: rsvg-convert makes a PNG of a red LINE, a blue
# SOLID and a green TEXT, which is checked pixel by pixel and against the expected PNG.
source "$(dirname "$0")/helpers.bash"

if ! command -v rsvg-convert >/dev/null; then
  echo "rsvg-convert is missing (package librsvg2-bin)" >&2
  exit 1
fi
marks="$SOURCE_DIR/tests/data/render/marks.dxf"
expect 0 "$GVZ" render --size 200x100 --background white "$marks" "$TMP/marks.svg"
rsvg-convert "$TMP/marks.svg" -o "$TMP/marks.png" || fail "rsvg-convert refused the SVG"
python3 "$SOURCE_DIR/tests/cli/png_check.py" "$TMP/marks.png" \
  "$SOURCE_DIR/tests/data/render/marks.png" || fail "the picture is not as expected"

# The samples draw too (the floor plan's white walls on its dark page).
for name in floorplan mechanical model3d; do
  expect 0 "$GVZ" render "$EXAMPLES/$name.dxf" "$TMP/$name.svg"
  rsvg-convert "$TMP/$name.svg" -o "$TMP/$name.png" || fail "rsvg-convert refused $name.svg"
done

finish
