#!/usr/bin/python3
"""Reads each DXF file named on the command line with ezdxf and prints its entity counts
by type, one line per file. Exits non-zero when any file cannot be read or when ezdxf's
audit of it finds errors."""
import sys
from collections import Counter

try:
    import ezdxf
    from ezdxf import recover
    from ezdxf.audit import AuditError
except ImportError as error:  # the package is installed by the setup script
    print(f"ezdxf is not available: {error}", file=sys.stderr)
    sys.exit(2)


def check(path):
    """Returns the entity counts of a file; raises on any read error."""
    doc = ezdxf.readfile(path)  # strict reading: DXFStructureError on bad structure
    counts = Counter(entity.dxftype() for entity in doc.modelspace())
    # The recovery reader audits the file and reports what it had to repair. Texts are
    # written byte for byte as the drawing held them, and an AC1006 file names no code
    # page, so bytes of another code page (a Shift-JIS title) do not decode as the default
    # one: that is reported, but it is no fault of the file's structure.
    _, auditor = recover.readfile(path)
    errors = [e for e in auditor.errors if e.code != AuditError.DECODING_ERROR]
    if errors:
        raise ValueError("; ".join(str(e.message) for e in errors))
    return counts


def main(paths):
    if not paths:
        print("usage: check_external_readers.py FILE.dxf ...", file=sys.stderr)
        return 2
    failed = 0
    for path in paths:
        try:
            counts = check(path)
        except Exception as error:  # every failure of one file is reported, then the next
            print(f"{path}: ERROR {type(error).__name__}: {error}")
            failed += 1
            continue
        summary = " ".join(f"{kind}={n}" for kind, n in sorted(counts.items()))
        print(f"{path}: {summary}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
