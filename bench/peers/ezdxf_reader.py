"""The Python peer: reads a drawing with ezdxf and counts its model-space entities.

    python3 ezdxf_reader.py FILE
"""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
print(len(doc.modelspace()), "entities")
