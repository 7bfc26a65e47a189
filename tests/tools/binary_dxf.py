#!/usr/bin/python3
"""Binary DXF forms of drawings, for the tests that compare a binary drawing's load with
its text form's.

  binary_dxf.py groups IN OUT     the groups of the text DXF file IN, unchanged, written as
                                  a binary DXF file OUT: texts as their bytes, integers
                                  and reals as the text gives them, chunks (310-319, 1004)
                                  from their hexadecimal digits; codes of one byte up to
                                  AC1009 ($ACADVER), of 16 bits from AC1012 on
  binary_dxf.py text IN OUT       the groups of the binary DXF file IN written as a text
                                  DXF file OUT: reals in the shortest digits that read
                                  back to them, the control characters of a text in their
                                  caret form (LF as ^J), chunks as hexadecimal digits
  binary_dxf.py ezdxf DIR IN...   each IN read by ezdxf (python3-ezdxf) and written twice
                                  from the same document, as DIR/<k>.text.dxf and
                                  DIR/<k>.binary.dxf for the k-th IN (from 0): as text
                                  (ezdxf writes every real with all its digits, so the two
                                  hold the same reals) and as binary; prints "k IN" for
                                  each pair written

A file that cannot be converted is reported on stderr, with exit status 1 (the others
are still converted).
"""
import struct
import sys

SENTINEL = b"AutoCAD Binary DXF\r\n\x1a\x00"


def value_type(code):
    """The type of a code's value in a binary file, or None for a code of no type."""
    if 310 <= code <= 319 or code == 1004:
        return "chunk"
    if (0 <= code <= 9 or 100 <= code <= 102 or code == 105 or 300 <= code <= 369
            or 390 <= code <= 399 or 410 <= code <= 419 or 430 <= code <= 439
            or 470 <= code <= 481 or code == 999 or 1000 <= code <= 1009):
        return "text"
    if (10 <= code <= 59 or 110 <= code <= 149 or 210 <= code <= 239 or 460 <= code <= 469
            or 1010 <= code <= 1059):
        return "real"
    if (60 <= code <= 79 or 170 <= code <= 179 or 270 <= code <= 289 or 370 <= code <= 389
            or 400 <= code <= 409 or 1060 <= code <= 1070):
        return "int16"
    if 90 <= code <= 99 or 420 <= code <= 429 or 440 <= code <= 459 or code == 1071:
        return "int32"
    if 160 <= code <= 169:
        return "int64"
    if 290 <= code <= 299:
        return "flag"
    return None


def text_groups(data):
    """The (code, value bytes) groups of a text DXF file: lines end at CR LF, LF or CR."""
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    lines = data.replace(b"\r\n", b"\n").replace(b"\r", b"\n").split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return [(int(lines[i].strip()), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]


def encode(code, value, word_codes):
    if word_codes:
        out = struct.pack("<h", code)
    elif code < 255:
        out = bytes([code])
    else:
        out = b"\xff" + struct.pack("<h", code)
    kind = value_type(code)
    if kind is None:
        raise ValueError(f"group code {code} has no binary form")
    if kind == "text":
        return out + value + b"\x00"
    if kind == "real":
        return out + struct.pack("<d", float(value.strip() or b"0"))
    if kind == "chunk":
        chunk = bytes.fromhex(value.strip().decode("ascii"))
        return out + bytes([len(chunk)]) + chunk
    number = int(value.strip() or b"0")
    form = {"int16": "<h", "int32": "<i", "int64": "<q", "flag": "<B"}[kind]
    return out + struct.pack(form, number)


def binary_of_text(data):
    groups = text_groups(data)
    version = b""
    for i, (code, value) in enumerate(groups):
        if code == 9 and value.strip() == b"$ACADVER" and i + 1 < len(groups):
            version = groups[i + 1][1].strip()
            break
    word_codes = version >= b"AC1012"
    return SENTINEL + b"".join(encode(code, value, word_codes) for code, value in groups)


def binary_groups(data):
    """The (code, value) groups of a binary DXF file, each value as its type gives it."""
    if not data.startswith(SENTINEL):
        raise ValueError("no binary DXF sentinel")
    pos = len(SENTINEL)
    word_codes = data[pos:pos + 2] == b"\x00\x00"  # the first group, 0, in 16 bits
    groups = []
    while pos < len(data):
        if word_codes:
            (code,) = struct.unpack_from("<h", data, pos)
            pos += 2
        else:
            code = data[pos]
            pos += 1
            if code == 255:
                (code,) = struct.unpack_from("<h", data, pos)
                pos += 2
        kind = value_type(code)
        if kind is None:
            raise ValueError(f"group code {code} has no binary form, at byte {pos}")
        if kind == "text":
            end = data.index(b"\x00", pos)
            value, pos = data[pos:end], end + 1
        elif kind == "chunk":
            value, pos = data[pos + 1:pos + 1 + data[pos]], pos + 1 + data[pos]
        else:
            form = {"real": "<d", "int16": "<h", "int32": "<i", "int64": "<q", "flag": "<B"}[kind]
            (value,) = struct.unpack_from(form, data, pos)
            pos += struct.calcsize(form)
        groups.append((code, value))
        if code == 0 and value == b"EOF":
            break
    return groups


def text_of_binary(data):
    lines = []
    for code, value in binary_groups(data):
        kind = value_type(code)
        if kind == "text":
            value = bytes(b for c in value for b in ((94, c + 64) if c < 32 else (c,)))
        elif kind == "chunk":
            value = value.hex().upper().encode("ascii")
        else:
            value = repr(value).encode("ascii")
        lines.append(b"%d\r\n%s\r\n" % (code, value))
    return b"".join(lines)


def ezdxf_forms(directory, sources):
    import ezdxf
    from ezdxf import recover
    status = 0
    for k, source in enumerate(sources):
        try:
            try:
                doc = ezdxf.readfile(source)
            except ezdxf.DXFStructureError:
                doc, _ = recover.readfile(source)
            doc.saveas(f"{directory}/{k}.text.dxf")
            doc.saveas(f"{directory}/{k}.binary.dxf", fmt="bin")
            print(k, source, flush=True)
        except Exception as error:  # any drawing ezdxf cannot take: said, not hidden
            print(f"{source}: {type(error).__name__}: {error}", file=sys.stderr)
            status = 1
    return status


def main(argv):
    if len(argv) >= 4 and argv[1] == "ezdxf":
        return ezdxf_forms(argv[2], argv[3:])
    if len(argv) != 4 or argv[1] not in ("groups", "text"):
        print(__doc__, file=sys.stderr)
        return 2
    convert = binary_of_text if argv[1] == "groups" else text_of_binary
    try:
        with open(argv[2], "rb") as f:
            data = convert(f.read())
        with open(argv[3], "wb") as f:
            f.write(data)
    except Exception as error:  # a drawing the converter cannot take: said, not hidden
        print(f"{argv[2]}: {type(error).__name__}: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
