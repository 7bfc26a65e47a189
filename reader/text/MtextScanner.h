// MTEXT content as lines of plain text. The content (the values of groups 3 and 1, in file
// order) is fed in pieces, as the groups come: a code may run from one piece into the
// next. Lines end at \P (also \X, \N and ^J); the format codes are dropped, the character
// codes become the characters they stand for, written in the drawing's code page:
//   \f...; \F...; \p...;      font and paragraph settings, dropped up to their ';'
//   \H \W \Q \T \A \C \c      height, width, slant, tracking, alignment, colour: dropped
//                             with their number, an 'x' after it and a ';'
//   \L \l \O \o \K \k  { }    underline, overline, strike-through, grouping: dropped
//   \S upper^lower;           a stacked fraction: "upper/lower" ('/' or '#'), or
//                             "upper lower" ('^'); one side alone stands alone
//   \~                        a no-break space (a space where the page has none)
//   \\ \{ \}                  the character itself
//   \U+XXXX                   that character (two escapes of a surrogate pair make one;
//                             \U+0001XXXX, as some writers put it, one above U+FFFF)
//   \M+nXXXX                  the character XXXX of code page n (1 Shift-JIS, 2 Big5,
//                             3 Korean, 5 GBK)
//   %%c %%d %%p %%%           diameter, degree, plus-minus and percent signs
//   ^I ^M "^ "                a space, nothing, a caret
//   LF TAB CR                 as ^J ^I ^M (a binary drawing holds the bytes themselves)
// A character the page has not got becomes '?'. A code that breaks off stands as written.
//
// With a wrap width, a line also ends where its next word would run beyond that width:
// before the spaces that end the last word that fits, the next line starting with the
// word that does not (a word wider than the width stands alone on its line).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kDxfMtextLineSize = 1024;  // a line and its NUL, as a TEXT holds its value

struct DxfMtextScanner {
  int32_t codePage;
  int32_t mode;   // where in a code the scanner stands
  char held[16];  // the code read so far, written as it stands if it breaks off
  int32_t heldLength;
  uint32_t value;  // hexadecimal digits of \U+ or \M+ read so far
  int32_t digits;
  int32_t multibytePage;   // \M+n: the code page that n names
  uint32_t highSurrogate;  // a \U+ high half that waits for its low half, or 0
  int32_t stackDivider;    // \S: the divider met, or 0
  int32_t stackUpper;      // \S: characters before the divider
  int32_t stackJoined;     // \S: the divider has been written
  unsigned char unit[4];   // the input character being gathered
  int32_t unitLength;
  int32_t unitNeed;
  // The current line, NUL-terminated. Characters that do not fit are dropped whole, and
  // the rest of the line with them.
  char line[kDxfMtextLineSize];
  int32_t lineLength;
  int32_t lineFull;
  int32_t room;         // the byte a character may end at with a copy alone (see SetRoom)
  double lineWidth;     // estimated width in text heights: 1 for a wide character
  int32_t lineEnded;    // 1 when line holds a whole line for the caller to take
  int32_t columnBreak;  // 1 when the line ended at \N, where the next column begins
  // Wrapping: the width in text heights (0: none); the end of the last word followed by
  // a space, and the start of the word after it, with the widths up to there; a line
  // that wrapped hands the rest of its last word (and what came after it) to the next.
  double wrapWidth;
  int32_t wrapping;  // 1 when wrapWidth is one
  int32_t breakAt;   // 0: no word ends in a space yet
  double breakWidth;
  int32_t wordAt;
  double wordWidth;
  int32_t afterSpace;
  int32_t wrapped;  // 1 when the line ended by wrapping
  int32_t finished;
  int32_t carryLength;
  double carryWidth;
  char carry[kDxfMtextLineSize];  // last: it is not cleared
};

void DxfInitMtextScanner(DxfMtextScanner* s, int32_t codePage);

// Wraps the lines at `width` text heights from here on; 0, negative or not finite: none.
void DxfWrapMtext(DxfMtextScanner* s, double width);

// Scans on from where the last call stopped and returns the number of bytes taken: all
// n, or fewer when a line ended (lineEnded is 1 then; the caller takes the line and calls
// again with the rest, which starts a new line).
size_t DxfScanMtext(DxfMtextScanner* s, const char* bytes, size_t n);

// Ends the content: a code broken off is written as it stands, and `line` holds the last
// line (lineEnded is 1). Returns 1 when a line wrapped there: the caller takes it and
// calls again for the next, the last.
int DxfFinishMtext(DxfMtextScanner* s);
