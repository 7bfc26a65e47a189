#!/usr/bin/env bash
# The picture check over its own fixtures (tests/picture/make_fixtures.py), the drawing
# of entity kinds that ezdxf wrote (tests/data/ezdxf/kinds_r2018.dxf) and the drawings of
# fills and of arcs in tests/data: each drawing must come out as ezdxf's drawing add-on
# draws it. The lines go to picture_fixtures.txt
# in the build directory.
# usage: run_fixtures.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
python=/usr/bin/python3  # Debian's, which has python3-ezdxf and python3-matplotlib
fixtures=$build/picture-fixtures
rm -rf "$fixtures"
"$python" "$source/tests/picture/make_fixtures.py" "$fixtures"
"$python" "$source/tests/picture/picture_check.py" --gvzdxf "$build/tools/gvzdxf" --jobs 4 \
  --out "$build/picture_fixtures.txt" --require-all "$fixtures" \
  "$source/tests/data/ezdxf/kinds_r2018.dxf" "$source/tests/data/fills/fills_r2000.dxf" \
  "$source/tests/data/render/arcs.dxf"
