#!/usr/bin/env bash
# The main job on a bundled sample drawing: builds the Linux i386 build (installing what
# is missing first), then identifies, converts and renders the sample with gvzdxf.
# Output goes to out/ in the checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" >/dev/null
sample=${1:-examples/floorplan.dxf}
mkdir -p out
gvz=build/linux/tools/gvzdxf
name=$(basename "$sample" .dxf)
"$gvz" info "$sample"
if "$gvz" --help 2>/dev/null | grep -q convert; then
  "$gvz" convert "$sample" "out/$name.dxf"
  "$gvz" render "$sample" "out/$name.svg"
  echo "wrote out/$name.dxf (AC1006 DXF) and out/$name.svg (picture)"
fi
