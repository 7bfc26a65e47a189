#!/usr/bin/env python3
"""Writes the drawings of texts in three encodings (standard library only):

  utf8_r2010.dxf    AC1024: UTF-8 whatever its $DWGCODEPAGE (ANSI_1252) says; TEXTs in
                    Japanese, German, Russian, Greek, French and an emoji
  ansi1252_r12.dxf  AC1009, ANSI_1252: a German TEXT in Windows-1252 bytes
  ansi932_r12.dxf   AC1009, ANSI_932: a Japanese TEXT in Shift-JIS bytes

  mtext_r2000.dxf   AC1015, ANSI_1252: MTEXTs at the nine attachment points (each with a
                    circle at its insertion point), one with every kind of code, cut
                    into group 3 pieces, turned by group 50, one turned by its direction
                    (groups 11, 21) with a line-spacing factor, one running top to bottom

The first three also hold an MTEXT of two lines whose first line starts with the escape \\U+00C4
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


def mtext(x, y, content, *more):
    pieces = [content[i:i + 40] for i in range(0, len(content), 40)]
    content_groups = [(3, p) for p in pieces[:-1]] + [(1, pieces[-1])]
    return groups((0, "MTEXT"), (8, "0"), (10, x), (20, y), (30, 0.0), (40, 2.0),
                  *more, *content_groups)


def mtext_drawing():
    header = groups((0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, "AC1015"),
                    (9, "$DWGCODEPAGE"), (3, "ANSI_1252"), (0, "ENDSEC"))
    body = ""
    for a in range(1, 10):
        x, y = 10 + 45 * ((a - 1) % 3), 100 - 25 * ((a - 1) // 3)
        body += groups((0, "CIRCLE"), (8, "0"), (62, 1), (10, x), (20, y), (40, 0.6))
        body += mtext(x, y, "attach %d\\Psecond line" % a, (71, a))
    body += mtext(5, 20, "{\\fArial|b1|i0;Bold} \\H1.5x;big\\H0.667x; \\C1;red "
                  "\\Lunder\\l \\Oover\\o \\Kstrike\\k \\Q15;slant \\W1.2;wide "
                  "\\T1.1;track \\A1;mid\\P%%c50 %%d %%p \\S1/2; \\S3#4; \\S+0.1^ -0.2; "
                  "a\\~b \\\\ \\{x\\} \\U+00C4 \\U+20AC",
                  (71, 1), (50, 10.0))
    body += mtext(110, 40, "by direction\\Pfactor 2", (71, 1), (11, 1.0), (21, -1.0),
                  (31, 0.0), (44, 2.0))
    body += mtext(140, 100, "down\\Pcolumns", (71, 1), (72, 3))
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
    write("mtext_r2000.dxf", mtext_drawing(), "cp1252")


if __name__ == "__main__":
    main()
