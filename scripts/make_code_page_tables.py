#!/usr/bin/env python3
"""Writes reader/text/code_page_tables.cpp: what the reader needs to write a character in the
code pages that drawings name in $DWGCODEPAGE.

Single-byte pages: the character of each byte 0x80..0xFF (0 where the page has none).
Double-byte pages: every character the page has outside ASCII, as (character, code)
pairs sorted by character; a code above 0xFF is a lead byte and a trail byte.

Standard library only: python3 scripts/make_code_page_tables.py
"""
import os

SINGLE_BYTE = [437, 850, 852, 855, 857, 860, 861, 863, 864, 865, 866, 869, 874,
               1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258]
# The Windows page and the codec that matches it.
DOUBLE_BYTE = [(932, "cp932"), (936, "gbk"), (949, "cp949"), (950, "cp950")]


def single_byte_table(page):
    chars = []
    for b in range(0x80, 0x100):
        try:
            c = bytes([b]).decode("cp%d" % page)
            chars.append(ord(c) if len(c) == 1 else 0)
        except UnicodeDecodeError:
            chars.append(0)
    return chars


def double_byte_pairs(codec):
    pairs = []
    for u in range(0x80, 0x10000):
        if 0xD800 <= u <= 0xDFFF:
            continue
        try:
            b = chr(u).encode(codec)
        except UnicodeEncodeError:
            continue
        if b.decode(codec) != chr(u):
            continue
        code = b[0] if len(b) == 1 else (b[0] << 8) | b[1]
        pairs.append((u, code))
    return pairs


def rows(values, per_line, fmt):
    out = []
    for i in range(0, len(values), per_line):
        out.append("    " + " ".join(fmt(v) + "," for v in values[i:i + per_line]))
    return "\n".join(out)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parts = ["// Written by scripts/make_code_page_tables.py; do not edit.",
             "#include \"reader/text/TextEncoding.h\"", "", "namespace {", ""]
    for page in SINGLE_BYTE:
        parts.append("const uint16_t kPage%d[128] = {" % page)
        parts.append(rows(single_byte_table(page), 8, lambda v: "0x%04X" % v))
        parts.append("};")
        parts.append("")
    for page, codec in DOUBLE_BYTE:
        pairs = double_byte_pairs(codec)
        parts.append("const DxfCodePair kPage%d[%d] = {" % (page, len(pairs)))
        parts.append(rows(pairs, 6, lambda p: "{0x%04X, 0x%04X}" % p))
        parts.append("};")
        parts.append("")
    parts.append("const DxfCodePageTable kTables[] = {")
    for page in SINGLE_BYTE:
        parts.append("    {%d, kPage%d, nullptr, 0}," % (page, page))
    for page, _ in DOUBLE_BYTE:
        parts.append("    {%d, nullptr, kPage%d, sizeof kPage%d / sizeof kPage%d[0]}," %
                     (page, page, page, page))
    parts.append("};")
    parts.append("")
    parts.append("}  // namespace")
    parts.append("")
    parts.append("const DxfCodePageTable* DxfFindCodePageTable(int32_t codePage) {")
    parts.append("  for (const DxfCodePageTable& table : kTables) {")
    parts.append("    if (table.codePage == codePage) return &table;")
    parts.append("  }")
    parts.append("  return nullptr;")
    parts.append("}")
    path = os.path.join(root, "reader", "text", "code_page_tables.cpp")
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(parts) + "\n")


if __name__ == "__main__":
    main()
