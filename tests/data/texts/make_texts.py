#!/usr/bin/env python3
"""Writes the drawings of texts in three encodings (standard library only):

  utf8_r2010.dxf    AC1024: UTF-8 whatever its $DWGCODEPAGE (ANSI_1252) says; TEXTs in
                    Japanese, German, Russian, Greek, French and an emoji
  ansi1252_r12.dxf  AC1009, ANSI_1252: a German TEXT in Windows-1252 bytes
  ansi932_r12.dxf   AC1009, ANSI_932: a Japanese TEXT in Shift-JIS bytes

Each also holds an MTEXT of two lines whose first line starts with the escape \\U+00C4
and ends with the escape of a kanji: the reader writes both in the drawing's own encoding
("?" where its page has no such character).

Run by hand after a change: python3 tests/data/texts/make_texts.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def groups(*pairs):
    return "".join("%3d\n%s\n" % (code, value) for code, value in pairs)


def text(y, value):
    return groups((0, "TEXT"), (8, "0"), (62, 1), (10, 0.0), (20, y), (30, 0.0), (40, 2.0),
                  (1, value))


def drawing(version, code_page, texts):
    header = groups((0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, version),
                    (9, "$DWGCODEPAGE"), (3, code_page), (9, "$EXTMIN"), (10, -5.0),
                    (20, -20.0), (9, "$EXTMAX"), (10, 80.0), (20, 40.0), (0, "ENDSEC"))
    body = "".join(text(36 - 6 * i, t) for i, t in enumerate(texts))
    body += groups((0, "MTEXT"), (8, "0"), (62, 5), (10, 0.0), (20, -4.0), (30, 0.0),
                   (40, 2.0), (71, 1), (72, 1), (1, "\\U+00C4rger \\U+65E5\\Pzweite Zeile"))
    return (header + groups((0, "SECTION"), (2, "ENTITIES")) + body +
            groups((0, "ENDSEC"), (0, "EOF")))


def write(name, content, encoding):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(content.encode(encoding))


def main():
    write("utf8_r2010.dxf", drawing("AC1024", "ANSI_1252", [
        "日本語テキスト", "Größe ÄÖÜ €", "Привет, мир", "Ελληνικά", "café crème",
        "smile 😀"]), "utf-8")
    write("ansi1252_r12.dxf", drawing("AC1009", "ANSI_1252", ["Größe ÄÖÜ €"]), "cp1252")
    write("ansi932_r12.dxf", drawing("AC1009", "ANSI_932", ["日本語テキスト"]), "cp932")


if __name__ == "__main__":
    main()
