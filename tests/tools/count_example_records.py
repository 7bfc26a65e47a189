#!/usr/bin/env python3
"""Writes tests/data/examples.records: for each drawing in examples/, the entities that
another program (Debian's python3-ezdxf) finds once every INSERT is exploded, by type.
The C++ test compares a load's records with these counts. Run by hand after changing
the examples: /usr/bin/python3 tests/tools/count_example_records.py"""
import collections
import pathlib

import ezdxf
from ezdxf.disassemble import recursive_decompose

KINDS = ("3DFACE", "ARC", "CIRCLE", "LINE", "POINT", "POLYLINE", "SOLID", "TEXT")

root = pathlib.Path(__file__).resolve().parents[2]
lines = []
for path in sorted((root / "examples").glob("*.dxf")):
    doc = ezdxf.readfile(str(path))
    counts = collections.Counter(e.dxftype() for e in recursive_decompose(doc.modelspace()))
    lines.append(path.name + " " + " ".join(f"{k}={counts.get(k, 0)}" for k in KINDS))
(root / "tests/data/examples.records").write_text("\n".join(lines) + "\n")
print("\n".join(lines))
