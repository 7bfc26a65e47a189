#!/usr/bin/env python3
"""Writes reader/text/code_page_tables.cpp: the characters of the code pages that drawings
name in $DWGCODEPAGE, in both directions, for the plug-in (which writes characters in a
drawing's page) and gvzdxf (which reads a drawing's texts).

Single-byte pages: the character of each byte 0x80..0xFF (0 where the page has none).
Double-byte pages: the character of each single byte 0x80..0xFF; for each lead byte the
characters of its trail bytes; and every character the page has outside ASCII, as
(character, code) pairs sorted by character, a code above 0xFF being a lead byte and a
trail byte (the code a character is written with, where a page has several).

Standard library only: python3 scripts/make_code_page_tables.py
"""
import os

SINGLE_BYTE = [437, 850, 852, 855, 857, 860, 861, 863, 864, 865, 866, 869, 874,
               1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258]
# The Windows page, the codec that matches it and the first byte a trail byte can be.
DOUBLE_BYTE = [(932, "cp932", 0x40), (936, "gbk", 0x40), (949, "cp949", 0x40),
               (950, "cp950", 0x40), (1361, "johab", 0x31)]
# Characters Windows gives a page that the codec lacks: (page, code, character).
EXTRA = [(936, 0x80, 0x20AC)]  # the euro sign of Windows' 936


def single_byte_table(page):
    chars = []
    for b in range(0x80, 0x100):
        try:
            c = bytes([b]).decode("cp%d" % page)
            chars.append(ord(c) if len(c) == 1 else 0)
        except UnicodeDecodeError:
            chars.append(0)
    return chars


def decode(codec, data):
    try:
        c = data.decode(codec)
    except UnicodeDecodeError:
        return 0
    if len(c) != 1:
        return 0
    assert ord(c) < 0x10000, (codec, data)
    return ord(c)


def extras(page):
    return {code: char for p, code, char in EXTRA if p == page}


def double_byte_decoding(page, codec, first_trail):
    """The characters of the single bytes, the rows of the lead bytes that have any, and
    for each byte 0x80..0xFF its row + 1 (0 for none)."""
    extra = extras(page)
    singles = [extra.get(b, decode(codec, bytes([b]))) for b in range(0x80, 0x100)]
    rows, lead_rows = [], []
    for lead in range(0x80, 0x100):
        row = [decode(codec, bytes([lead, t])) for t in range(first_trail, 0x100)]
        if any(row):
            rows.append(row)
            lead_rows.append(len(rows))
        else:
            lead_rows.append(0)
    return singles, rows, lead_rows


def double_byte_pairs(page, codec):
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
    known = {u for u, _ in pairs}
    pairs += [(char, code) for code, char in extras(page).items() if char not in known]
    return sorted(pairs)


def rows(values, per_line, fmt):
    out = []
    for i in range(0, len(values), per_line):
        out.append("    " + " ".join(fmt(v) + "," for v in values[i:i + per_line]))
    return "\n".join(out)


def array(parts, declaration, values, per_line, fmt):
    parts.append("const %s = {" % declaration)
    parts.append(rows(values, per_line, fmt))
    parts.append("};")
    parts.append("")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parts = ["// Written by scripts/make_code_page_tables.py; do not edit.",
             "#include \"reader/text/TextEncoding.h\"", "", "namespace {", ""]
    hex16 = lambda v: "0x%04X" % v
    for page in SINGLE_BYTE:
        array(parts, "uint16_t kPage%d[128]" % page, single_byte_table(page), 8, hex16)
    for page, codec, first_trail in DOUBLE_BYTE:
        singles, lead_rows_of, lead_rows = double_byte_decoding(page, codec, first_trail)
        pairs = double_byte_pairs(page, codec)
        # Every character written with a code reads back as that character.
        for char, code in pairs:
            if code < 0x100:
                assert singles[code - 0x80] == char, (page, code)
            else:
                row = lead_rows[(code >> 8) - 0x80]
                assert row and lead_rows_of[row - 1][(code & 0xFF) - first_trail] == char
        array(parts, "uint16_t kSingles%d[128]" % page, singles, 8, hex16)
        array(parts, "uint8_t kLeadRows%d[128]" % page, lead_rows, 16, lambda v: "%d" % v)
        flat = [c for row in lead_rows_of for c in row]
        array(parts, "uint16_t kRows%d[%d]" % (page, len(flat)), flat, 12, hex16)
        array(parts, "DxfCodePair kPairs%d[%d]" % (page, len(pairs)), pairs, 6,
              lambda p: "{0x%04X, 0x%04X}" % p)
    parts.append("const DxfCodePageTable kTables[] = {")
    for page in SINGLE_BYTE:
        parts.append("    {%d, kPage%d, nullptr, 0, nullptr, nullptr, 0}," % (page, page))
    for page, _, first_trail in DOUBLE_BYTE:
        parts.append("    {%d, kSingles%d, kPairs%d, sizeof kPairs%d / sizeof kPairs%d[0], "
                     "kLeadRows%d, kRows%d, 0x%02X}," %
                     (page, page, page, page, page, page, page, first_trail))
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
