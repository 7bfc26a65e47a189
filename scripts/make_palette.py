#!/usr/bin/python3
"""Writes reader/walk/palette_table.cpp: the RGB value of every colour number 1 to 255 of
the standard 256-colour palette of DXF drawings, as CAD programs draw them, taken as data
from the colour table of Debian's python3-ezdxf.

Run by hand (python3-ezdxf needed): /usr/bin/python3 scripts/make_palette.py
"""
import os

from ezdxf.colors import DXF_DEFAULT_COLORS

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "reader", "walk", "palette_table.cpp")


def main():
    assert len(DXF_DEFAULT_COLORS) == 256
    values = []
    for rgb in DXF_DEFAULT_COLORS:
        red, green, blue = (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF
        values.append("0x%06X" % (red | green << 8 | blue << 16))  # red in the low byte
    rows = []
    for i in range(0, 256, 8):
        rows.append("    " + ", ".join(values[i:i + 8]) + ",  // %d..%d" % (i, i + 7))
    with open(OUT, "w", newline="\n") as out:
        out.write("// Written by scripts/make_palette.py; do not edit.\n")
        out.write("// The standard 256-colour palette of DXF drawings: the RGB value of each "
                  "colour number,\n// red in the low byte (0x00BBGGRR). Entry 0 (BYBLOCK) "
                  "is not a colour.\n")
        out.write('#include "reader/DxfReader.h"\n\n')
        out.write("const uint32_t kDxfPalette[256] = {\n")
        out.write("\n".join(rows) + "\n};\n")


if __name__ == "__main__":
    main()
