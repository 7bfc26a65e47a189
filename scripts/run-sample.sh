#!/usr/bin/env bash
# The main job on a bundled sample drawing: builds the plug-in and gvzdxf for Linux i386
# (installing the build tools first when they are missing, nothing the tests need), then
# identifies, converts and renders the sample with gvzdxf. Output goes to out/ in the
# checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build
# Without the tests, which need packages of their own; scripts/test.sh turns them on again.
cmake --preset linux -DGVZ_TESTS=OFF >/dev/null
cmake --build --preset linux -j "$(nproc)" >/dev/null
sample=${1:-examples/floorplan.dxf}
mkdir -p out
gvz=build/linux/tools/gvzdxf
name=$(basename "$sample" .dxf)
"$gvz" info "$sample"
"$gvz" convert "$sample" "out/$name.dxf"
"$gvz" render "$sample" "out/$name.svg"
echo "wrote out/$name.dxf (AC1006 DXF) and out/$name.svg (picture)"
