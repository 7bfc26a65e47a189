"""The Python peer: reads drawings with ezdxf and counts their model-space entities.

    python3 ezdxf_reader.py FILE...
"""
import sys

import ezdxf

entities = 0
for path in sys.argv[1:]:
    entities += len(ezdxf.readfile(path).modelspace())
print(entities, "entities")
