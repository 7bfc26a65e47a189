// MTEXT content to lines of plain text, one input character at a time, so that a code may
// run across the group values that carry it.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "reader/text/MtextScanner.h"
#include "reader/text/TextCodes.h"
#include "reader/text/TextEncoding.h"

namespace {

enum Mode : int32_t {
  kText = 0,
  kBackslash,     // after '\'
  kUnicode,       // \U: '+' and hexadecimal digits
  kMultibyte,     // \M: '+', the page digit and hexadecimal digits
  kPercent,       // after '%'
  kPercentTwice,  // after "%%"
  kCaret,         // after '^'
  kToSemicolon,   // \f, \F, \p: everything up to ';'
  kNumber,        // \H, \W, ...: a number, then 'x' or ';'
  kNumberEnd,     // after the 'x' of a number: ';'
  kStack,         // \S up to ';'
  kStackEscape,   // after '\' inside \S
  kStackCaret,    // after the '^' divider of \S: a space that goes with it
};

constexpr uint32_t kNoBreakSpace = 0x00A0;
constexpr uint32_t kSlashedO = 0x00D8;  // the diameter sign of pages without one

// East Asian scripts and what lies above them are drawn about as wide as they are high.
double CharWidth(uint32_t cp) { return cp >= 0x2E80 ? 1.0 : 0.5; }

double UnitWidth(const DxfMtextScanner* s, const unsigned char* u, int32_t len) {
  if (s->codePage == kDxfCodePageUtf8) {
    if (len == 3) return CharWidth((u[0] & 0x0Fu) << 12 | (u[1] & 0x3Fu) << 6 | (u[2] & 0x3Fu));
    return len == 4 ? 1.0 : 0.5;
  }
  return len == 2 ? 1.0 : 0.5;
}

void PutBytes(DxfMtextScanner* s, const char* bytes, int32_t len, double width);

void FlushSurrogate(DxfMtextScanner* s) {
  if (s->highSurrogate == 0) return;
  s->highSurrogate = 0;
  PutBytes(s, "?", 1, 0.5);
}

// Bytes for the next line, after one that wrapped.
void Carry(DxfMtextScanner* s, const char* bytes, int32_t len, double width) {
  if (s->carryLength + len > kDxfMtextLineSize - 1) return;
  std::memcpy(s->carry + s->carryLength, bytes, static_cast<size_t>(len));
  s->carryLength += len;
  s->carryWidth += width;
}

void SetRoom(DxfMtextScanner* s);

// Ends the line before the spaces after its last whole word, and carries the word that
// began after them on to the next line.
void Wrap(DxfMtextScanner* s) {
  s->carryLength = 0;
  s->carryWidth = 0.0;
  Carry(s, s->line + s->wordAt, s->lineLength - s->wordAt, s->lineWidth - s->wordWidth);
  s->lineLength = s->breakAt;
  s->line[s->lineLength] = '\0';
  s->lineWidth = s->breakWidth;
  s->lineEnded = 1;
  s->wrapped = 1;
  SetRoom(s);
}

// Notes where the line may break before a character goes in that cannot run beyond the
// wrap width.
void NoteBreak(DxfMtextScanner* s, int space) {
  if (space) {
    if (!s->afterSpace && s->lineLength > 0) {
      s->breakAt = s->lineLength;
      s->breakWidth = s->lineWidth;
    }
  } else if (s->afterSpace) {
    s->wordAt = s->lineLength;
    s->wordWidth = s->lineWidth;
  }
  s->afterSpace = space;
}

int IsSpace(const char* bytes, int32_t len) { return len == 1 && bytes[0] == ' '; }

// Notes where the line may break before the character goes in; 1 when the line wrapped
// instead and the character went on to the next.
int WrapBefore(DxfMtextScanner* s, const char* bytes, int32_t len, double width) {
  if (s->lineEnded) {
    // The line wrapped within this character's code: the rest goes on the next line.
    if (s->wrapped) Carry(s, bytes, len, width);
    return 1;
  }
  const int space = IsSpace(bytes, len);
  NoteBreak(s, space);
  if (!space && s->breakAt > 0 && s->lineWidth + width > s->wrapWidth) {
    Wrap(s);
    Carry(s, bytes, len, width);
    return 1;
  }
  return 0;
}

void Append(DxfMtextScanner* s, const char* bytes, int32_t len, double width) {
  if (len == 1) {
    s->line[s->lineLength] = bytes[0];
  } else {
    std::memcpy(s->line + s->lineLength, bytes, static_cast<size_t>(len));
  }
  s->lineLength += len;
  s->line[s->lineLength] = '\0';
  s->lineWidth += width;
}

// The byte a character may end at with a copy alone (and, while wrapping, a note of where
// the line may break), so that PutBytes tests one bound for all of them: the end of the
// line's room; while wrapping, no further than the width left allows, since no character
// is wider than one text height a byte; none while the line is full or, wrapping, ended.
constexpr int32_t kLineRoom = kDxfMtextLineSize - 1;
constexpr int32_t kNoRoom = -1;

void SetRoom(DxfMtextScanner* s) {
  if (s->lineFull || (s->wrapping && s->lineEnded)) {
    s->room = kNoRoom;
    return;
  }
  s->room = kLineRoom;
  if (!s->wrapping) return;
  const double left = std::floor(s->wrapWidth - s->lineWidth);
  if (!(left >= 0.0)) {
    s->room = kNoRoom;
  } else if (left < kLineRoom) {
    int32_t n = static_cast<int32_t>(left);
    if (s->lineWidth + n > s->wrapWidth) --n;  // the subtraction rounded up
    if (s->lineLength + n < kLineRoom) s->room = s->lineLength + n;
  }
}

__attribute__((noinline)) void PutCarefully(DxfMtextScanner* s, const char* bytes, int32_t len,
                                            double width) {
  if (s->wrapping) {
    if (WrapBefore(s, bytes, len, width)) return;
    SetRoom(s);
  }
  if (s->lineFull) return;
  if (s->lineLength + len > kLineRoom) {
    s->lineFull = 1;  // the line keeps a whole prefix
    SetRoom(s);
    return;
  }
  Append(s, bytes, len, width);
}

void PutBytes(DxfMtextScanner* s, const char* bytes, int32_t len, double width) {
  FlushSurrogate(s);
  if (s->lineLength + len > s->room) {
    PutCarefully(s, bytes, len, width);
    return;
  }
  if (s->wrapping) NoteBreak(s, IsSpace(bytes, len));
  Append(s, bytes, len, width);
}

void PutByte(DxfMtextScanner* s, char c) { PutBytes(s, &c, 1, 0.5); }

// Code point cp in the drawing's page, or `fallback` (0: '?') where the page has none.
void PutChar(DxfMtextScanner* s, uint32_t cp, uint32_t fallback = 0) {
  char bytes[kDxfMaxCharBytes];
  int n = cp >= 0x20 ? DxfEncodeChar(cp, s->codePage, bytes) : 0;
  if (n == 0 && fallback != 0) {
    PutChar(s, fallback);
    return;
  }
  if (n == 0) {
    bytes[0] = '?';
    n = 1;
  }
  PutBytes(s, bytes, n, CharWidth(cp));
}

// A character of a \U+ escape: a high surrogate waits for the low one that may follow.
void PutEscapedChar(DxfMtextScanner* s, uint32_t cp) {
  if (DxfIsHighSurrogate(cp)) {
    FlushSurrogate(s);
    s->highSurrogate = cp;
    return;
  }
  if (DxfIsLowSurrogate(cp)) {
    if (s->highSurrogate == 0) {
      PutByte(s, '?');
      return;
    }
    cp = DxfJoinSurrogates(s->highSurrogate, cp);
    s->highSurrogate = 0;
  }
  PutChar(s, cp);
}

void Hold(DxfMtextScanner* s, char c) {
  if (s->heldLength < static_cast<int32_t>(sizeof s->held)) s->held[s->heldLength++] = c;
}

// The code read so far, from byte `from` of it, as it stands.
void WriteHeld(DxfMtextScanner* s, int32_t from) {
  for (int32_t i = from; i < s->heldLength; ++i) PutByte(s, s->held[i]);
  s->heldLength = 0;
}

void EndLine(DxfMtextScanner* s) {
  FlushSurrogate(s);
  s->line[s->lineLength] = '\0';
  s->lineEnded = 1;
  SetRoom(s);
}

void EndColumn(DxfMtextScanner* s) {
  EndLine(s);
  s->columnBreak = 1;
}

void StartCode(DxfMtextScanner* s, int32_t mode, char c) {
  s->mode = mode;
  s->heldLength = 0;
  Hold(s, c);
  s->value = 0;
}

void Text(DxfMtextScanner* s, char c, const unsigned char* u, int32_t len) {
  switch (c) {
    case '\\': StartCode(s, kBackslash, c); break;
    case '%': StartCode(s, kPercent, c); break;
    case '^': s->mode = kCaret; break;
    // A binary drawing holds these bytes themselves where its text form writes ^J ^I ^M.
    case '\n': EndLine(s); break;
    case '\t': PutByte(s, ' '); break;
    case '\r': break;
    case '{':
    case '}': break;
    default: PutBytes(s, reinterpret_cast<const char*>(u), len, UnitWidth(s, u, len)); break;
  }
}

// The code letter after '\'; 0 when the unit is to be read again as text.
int Backslash(DxfMtextScanner* s, char c) {
  s->mode = kText;
  switch (c) {
    case 'P':
    case 'X': EndLine(s); return 1;
    case 'N': EndColumn(s); return 1;
    case '~': PutChar(s, kNoBreakSpace, ' '); return 1;
    case '\\':
    case '{':
    case '}': PutByte(s, c); return 1;
    case 'L':
    case 'l':
    case 'O':
    case 'o':
    case 'K':
    case 'k': return 1;
    case 'M':
    case 'm':
      Hold(s, c);
      s->mode = kMultibyte;
      s->digits = -2;
      return 1;
    case 'f':
    case 'F':
    case 'p': s->mode = kToSemicolon; return 1;
    case 'H':
    case 'W':
    case 'Q':
    case 'T':
    case 'A':
    case 'C':
    case 'c': s->mode = kNumber; return 1;
    case 'S':
      s->mode = kStack;
      s->stackDivider = 0;
      s->stackUpper = 0;
      s->stackJoined = 0;
      return 1;
    default:
      if (DxfIsUnicodeEscapeLetter(c)) {
        Hold(s, c);
        s->mode = kUnicode;
        s->digits = -1;
        return 1;
      }
      WriteHeld(s, 0);
      return 0;  // not a code: the backslash stands
  }
}

// A \U+ escape whose digits went beyond four but not to eight: the first four make the
// character, and the digits after them stand as written.
void PutFourDigitChar(DxfMtextScanner* s) {
  PutEscapedChar(s, s->value >> (4 * (s->digits - kDxfUnicodeDigits)));
  WriteHeld(s, 3 + kDxfUnicodeDigits);  // after "\U+" and the four digits
}

int Unicode(DxfMtextScanner* s, char c) {
  int hex = DxfHexDigitValue(c);
  if (s->digits == -1 && c == '+') {
    Hold(s, c);
    s->digits = 0;
    return 1;
  }
  if (s->digits >= 0 && hex >= 0) {
    Hold(s, c);
    s->value = s->value * 16 + static_cast<uint32_t>(hex);
    ++s->digits;
    int longForm = s->digits > kDxfUnicodeDigits || DxfUnicodeEscapeMayGoOn(s->value);
    if ((s->digits == kDxfUnicodeDigits && !longForm) || s->digits == kDxfLongUnicodeDigits) {
      s->mode = kText;
      s->heldLength = 0;
      PutEscapedChar(s, s->value);
    }
    return 1;
  }
  s->mode = kText;
  if (s->digits >= kDxfUnicodeDigits) {
    // Not the long form after all: the four digits make the character, the rest stands.
    PutFourDigitChar(s);
    return 0;
  }
  WriteHeld(s, 0);
  return 0;
}

int Multibyte(DxfMtextScanner* s, char c) {
  static const int32_t kPages[6] = {0, 932, 950, 949, 1361, 936};
  int hex = DxfHexDigitValue(c);
  if (s->digits == -2 && c == '+') {
    Hold(s, c);
    s->digits = -1;
    return 1;
  }
  if (s->digits == -1 && c >= '1' && c <= '5') {
    Hold(s, c);
    s->multibytePage = kPages[c - '0'];
    s->digits = 0;
    return 1;
  }
  if (s->digits >= 0 && hex >= 0) {
    s->value = s->value * 16 + static_cast<uint32_t>(hex);
    Hold(s, c);
    if (++s->digits == 4) {
      s->mode = kText;
      s->heldLength = 0;
      if (s->multibytePage == s->codePage) {
        // The drawing's own page: the bytes themselves.
        char bytes[2] = {static_cast<char>(s->value >> 8), static_cast<char>(s->value & 0xFF)};
        if (bytes[0] == '\0') {
          PutBytes(s, bytes + 1, 1, 0.5);
        } else {
          PutBytes(s, bytes, 2, 1.0);
        }
      } else {
        uint32_t cp = DxfDecodeChar(s->value, s->multibytePage);
        if (cp == 0) {
          PutByte(s, '?');
        } else {
          PutChar(s, cp);
        }
      }
    }
    return 1;
  }
  s->mode = kText;
  WriteHeld(s, 0);
  return 0;
}

int PercentTwice(DxfMtextScanner* s, char c) {
  s->mode = kText;
  const uint32_t cp = DxfPercentCodeChar(c);
  if (cp == '%') {
    PutByte(s, '%');
  } else if (cp == kDxfDiameterSign) {
    PutChar(s, cp, kSlashedO);
  } else if (cp != 0) {
    PutChar(s, cp);
  } else if (!DxfIsPercentSwitch(c)) {
    WriteHeld(s, 0);  // "%%" stands
    return 0;
  }
  s->heldLength = 0;
  return 1;
}

void StackContent(DxfMtextScanner* s, const unsigned char* u, int32_t len) {
  if (s->stackDivider != 0 && !s->stackJoined) {
    if (s->stackUpper > 0) PutByte(s, s->stackDivider == '^' ? ' ' : '/');
    s->stackJoined = 1;
  }
  if (s->stackDivider == 0) ++s->stackUpper;
  PutBytes(s, reinterpret_cast<const char*>(u), len, UnitWidth(s, u, len));
}

int Stack(DxfMtextScanner* s, char c, const unsigned char* u, int32_t len) {
  if (c == ';') {
    s->mode = kText;
  } else if (c == '\\') {
    s->mode = kStackEscape;
  } else if (s->stackDivider == 0 && (c == '^' || c == '/' || c == '#')) {
    s->stackDivider = c;
    if (c == '^') s->mode = kStackCaret;
  } else {
    StackContent(s, u, len);
  }
  return 1;
}

// One input character in the current mode; 1 when it was used, 0 when the mode changed
// and the character is to be seen again.
int Step(DxfMtextScanner* s, const unsigned char* u, int32_t len) {
  char c = (len == 1 && u[0] < 0x80) ? static_cast<char>(u[0]) : '\0';
  switch (s->mode) {
    case kText: Text(s, c, u, len); return 1;
    case kBackslash: return Backslash(s, c);
    case kUnicode: return Unicode(s, c);
    case kMultibyte: return Multibyte(s, c);
    case kPercent:
      if (c == '%') {
        Hold(s, c);
        s->mode = kPercentTwice;
        return 1;
      }
      s->mode = kText;
      WriteHeld(s, 0);
      return 0;
    case kPercentTwice: return PercentTwice(s, c);
    case kCaret:
      s->mode = kText;
      switch (c) {
        case 'J': EndLine(s); return 1;
        case 'I': PutByte(s, ' '); return 1;
        case 'M': return 1;
        case ' ': PutByte(s, '^'); return 1;
        default: PutByte(s, '^'); return 0;
      }
    case kToSemicolon:
      if (c == ';') s->mode = kText;
      return 1;
    case kNumber:
      if ((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E') {
        return 1;
      }
      s->mode = c == 'x' || c == 'X' ? kNumberEnd : kText;
      return c == 'x' || c == 'X' || c == ';';
    case kNumberEnd: s->mode = kText; return c == ';';
    case kStack: return Stack(s, c, u, len);
    case kStackEscape:
      s->mode = kStack;
      StackContent(s, u, len);
      return 1;
    case kStackCaret: s->mode = kStack; return c == ' ';
    default: s->mode = kText; return 0;
  }
}

void TakeUnit(DxfMtextScanner* s) {
  while (!Step(s, s->unit, s->unitLength)) {
  }
  s->unitLength = 0;
}

void StartLineIfTaken(DxfMtextScanner* s) {
  if (!s->lineEnded) return;
  s->lineEnded = 0;
  s->columnBreak = 0;
  s->lineFull = 0;
  s->breakAt = 0;
  s->afterSpace = 0;
  s->wordAt = 0;
  s->wordWidth = 0.0;
  // A line after one that wrapped starts with the word carried over.
  s->lineLength = s->wrapped ? s->carryLength : 0;
  s->lineWidth = s->wrapped ? s->carryWidth : 0.0;
  std::memcpy(s->line, s->carry, static_cast<size_t>(s->lineLength));
  s->line[s->lineLength] = '\0';
  s->wrapped = 0;
  s->carryLength = 0;
  SetRoom(s);
}

}  // namespace

void DxfInitMtextScanner(DxfMtextScanner* s, int32_t codePage) {
  // The carried word is written before it is read.
  std::memset(s, 0, offsetof(DxfMtextScanner, carry));
  s->codePage = codePage;
  SetRoom(s);
}

void DxfWrapMtext(DxfMtextScanner* s, double width) {
  s->wrapWidth = width > 0.0 && width < HUGE_VAL ? width : 0.0;
  s->wrapping = s->wrapWidth > 0.0;
  SetRoom(s);
}

size_t DxfScanMtext(DxfMtextScanner* s, const char* bytes, size_t n) {
  StartLineIfTaken(s);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  size_t i = 0;
  while (i < n) {
    unsigned char b = in[i];
    if (s->unitLength == 0) {
      s->unit[0] = b;
      s->unitLength = 1;
      s->unitNeed = DxfCharLength(s->codePage, b);
      ++i;
    } else if (DxfIsFollowByte(s->codePage, b)) {
      s->unit[s->unitLength++] = b;
      ++i;
    } else {
      s->unitNeed = s->unitLength;  // a broken character: its bytes as they stand
    }
    if (s->unitLength == s->unitNeed) {
      TakeUnit(s);
      if (s->lineEnded) break;
    }
  }
  return i;
}

int DxfFinishMtext(DxfMtextScanner* s) {
  StartLineIfTaken(s);
  if (s->finished) {
    EndLine(s);
    return 0;
  }
  s->finished = 1;
  if (s->unitLength > 0) TakeUnit(s);
  switch (s->mode) {
    case kBackslash:
    case kMultibyte:
    case kPercent:
    case kPercentTwice: WriteHeld(s, 0); break;
    case kUnicode:
      if (s->digits >= kDxfUnicodeDigits) {
        PutFourDigitChar(s);
      } else {
        WriteHeld(s, 0);
      }
      break;
    case kCaret: PutByte(s, '^'); break;
    default: break;
  }
  s->mode = kText;
  if (s->wrapped) return 1;  // the carried word is the last line
  EndLine(s);
  return 0;
}
