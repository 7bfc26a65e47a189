# Texts as the drawing wrote them: an AC1021-and-later drawing is UTF-8 whatever its
# $DWGCODEPAGE says, an older one is in its code page, and the escapes of an MTEXT come
# out in the drawing's own encoding ("?" where its page has no such character).
source "$(dirname "$0")/helpers.bash"

texts="$SOURCE_DIR/tests/data/texts"

# expect_svg NAME TEXT...: the picture of texts/NAME.dxf draws each TEXT whole.
expect_svg() {
  local name=$1
  shift
  expect 0 "$GVZ" render "$texts/$name.dxf" "$TMP/$name.svg"
  for want in "$@"; do
    grep -qF -- ">$want</text>" "$TMP/$name.svg" || fail "$name.svg does not draw '$want'"
  done
}

expect_svg utf8_r2010 "日本語テキスト" "Größe ÄÖÜ €" "Привет, мир" "Ελληνικά" "café crème" \
  "smile 😀" "Ärger 日" "zweite Zeile"
expect_svg ansi1252_r12 "Größe ÄÖÜ €" "Ärger ?" "zweite Zeile"
expect_svg ansi932_r12 "日本語テキスト" "?rger 日" "zweite Zeile"

# MTEXT: every kind of code, cut into pieces; the page has no diameter sign, so it is an O
# with a stroke, and the no-break space is the page's own.
nbsp=$'\xc2\xa0'
expect_svg mtext_r2000 "attach 5" "second line" "Bold big red under over strike slant wide track mid" \
  "Ø50 ° ± 1/2 3/4 +0.1 -0.2 a${nbsp}b \\ {x} Ä €" "by direction" "factor 2" "down" "columns"
expect 0 "$GVZ" info "$texts/mtext_r2000.dxf"
expect_in out "TEXT      24"
# Saved, they are TEXTs hanging from their tops, and come back where they were.
expect 0 "$GVZ" convert "$texts/mtext_r2000.dxf" "$TMP/saved.dxf"
expect 0 "$GVZ" render "$texts/mtext_r2000.dxf" "$TMP/before.svg"
expect 0 "$GVZ" render "$TMP/saved.dxf" "$TMP/after.svg"
# Where and how they are drawn (the saved colour is the writer's layer colour).
grep -o '<text[^>]*>attach [0-9]' "$TMP/before.svg" | sed 's/ fill="[^"]*"//' >"$TMP/before.txt"
grep -o '<text[^>]*>attach [0-9]' "$TMP/after.svg" | sed 's/ fill="[^"]*"//' >"$TMP/after.txt"
[ "$(wc -l <"$TMP/before.txt")" = 9 ] || fail "the nine attachment texts are not drawn"
cmp -s "$TMP/before.txt" "$TMP/after.txt" || fail "saved MTEXT lines move: $(diff "$TMP/before.txt" "$TMP/after.txt" | head -4)"

# A drawing whose lines end in a lone CR names its code page all the same.
printf '0\rSECTION\r2\rHEADER\r9\r$ACADVER\r1\rAC1009\r9\r$DWGCODEPAGE\r3\rANSI_1251\r0\rENDSEC\r0\rSECTION\r2\rENTITIES\r0\rTEXT\r8\r0\r10\r0\r20\r0\r40\r1\r1\r\306\r0\rENDSEC\r0\rEOF\r' >"$TMP/cr1251.dxf"
expect 0 "$GVZ" dump "$TMP/cr1251.dxf"
expect_in out '"value":"Ж"'
expect 0 "$GVZ" render "$TMP/cr1251.dxf" "$TMP/cr1251.svg"
grep -qF '>Ж</text>' "$TMP/cr1251.svg" || fail "the lone-CR ANSI_1251 drawing does not draw Ж"

# dump decodes the same way.
expect 0 "$GVZ" dump "$texts/utf8_r2010.dxf"
expect_in out '"value":"Größe ÄÖÜ €"'
expect 0 "$GVZ" dump "$texts/ansi932_r12.dxf"
expect_in out '"value":"日本語テキスト"'

finish
