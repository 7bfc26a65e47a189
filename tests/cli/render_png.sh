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

# Arcs as a real client draws them: an ARC a hair short of a whole turn is drawn whole,
# and a half circle's ink lies on it, not pixels off (tests/data/render/arcs.dxf: at 5.12
# pixels a unit, circles of radius 40 about (50, 50) and, the upper half, (150, 50)).
arcs="$SOURCE_DIR/tests/data/render/arcs.dxf"
expect 0 "$GVZ" render --size 1024x512 --background white "$arcs" "$TMP/arcs.svg"
rsvg-convert "$TMP/arcs.svg" -o "$TMP/arcs.png" || fail "rsvg-convert refused arcs.svg"
python3 - "$SOURCE_DIR/tests/cli" "$TMP/arcs.png" <<'PY' || fail "the arcs are not drawn where they lie"
import math, sys
sys.path.insert(0, sys.argv[1])
from png_check import read_png
width, height, rows = read_png(sys.argv[2])
def ink(x, y, reach):
    return any(sum(rows[j][i]) < 600 for j in range(int(y) - reach, int(y) + reach + 1)
               for i in range(int(x) - reach, int(x) + reach + 1))
scale = width / 200.0
bad = []
for cx, degrees, drawn in ((50, range(0, 360, 15), True), (150, range(15, 180, 15), True),
                           (150, range(195, 360, 15), False)):
    for a in degrees:
        x = (cx + 40 * math.cos(math.radians(a))) * scale
        y = height - (50 + 40 * math.sin(math.radians(a))) * scale
        if ink(x, y, 1) != drawn:
            bad.append((cx, a))
if bad:
    sys.exit(f"ink missing or stray at {bad}")
PY

# The samples draw too (the floor plan's white walls on its dark page).
for name in floorplan mechanical model3d; do
  expect 0 "$GVZ" render "$EXAMPLES/$name.dxf" "$TMP/$name.svg"
  rsvg-convert "$TMP/$name.svg" -o "$TMP/$name.png" || fail "rsvg-convert refused $name.svg"
done

finish
