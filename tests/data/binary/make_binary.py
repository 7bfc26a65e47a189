#!/usr/bin/python3
"""Writes the binary forms of some of the project's text drawings, group for group (the
same codes and values, reals as the text gives them), so that binary drawings stand among
the samples of tests/data: the fault sweeps, the truncations, the Windows comparison and
the fuzz targets' seeds take them as they take every drawing there.

  nested_r12.dxf     ../ezdxf/nested_r12.dxf     AC1009: codes of one byte
  planes_r2000.dxf   ../ezdxf/planes_r2000.dxf   AC1015: codes of 16 bits, INSERTs with
                                                 attributes, a MINSERT, mirrored planes
  curves_r2000.dxf   ../ezdxf/curves_r2000.dxf   LWPOLYLINE, ELLIPSE, SPLINE and HATCH
  mtext_r2000.dxf    ../texts/mtext_r2000.dxf    MTEXTs of every kind of code
  utf8_r2010.dxf     ../texts/utf8_r2010.dxf     AC1024: UTF-8 texts

Run by hand after a change of those (standard library only):
python3 tests/data/binary/make_binary.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))

from binary_dxf import binary_of_text  # noqa: E402

SOURCES = ["ezdxf/nested_r12.dxf", "ezdxf/planes_r2000.dxf", "ezdxf/curves_r2000.dxf",
           "texts/mtext_r2000.dxf", "texts/utf8_r2010.dxf"]


def main():
    for source in SOURCES:
        with open(os.path.join(HERE, "..", source), "rb") as f:
            data = binary_of_text(f.read())
        with open(os.path.join(HERE, os.path.basename(source)), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
