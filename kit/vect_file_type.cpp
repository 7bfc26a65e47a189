// What kind of vector file a file is, from its first bytes.
#include <cstring>

#include "kit/KitInternal.h"
#include "plugin/ImageLayout.h"

namespace {

struct Cursor {
  const char* p;
  const char* end;
};

// Takes the next line (CR LF, LF or lone CR ends it); false at the end of the data.
bool NextLine(Cursor* c, const char** line, size_t* length) {
  if (c->p >= c->end) return false;
  const char* s = c->p;
  const char* e = s;
  while (e < c->end && *e != '\n' && *e != '\r') ++e;
  *line = s;
  *length = static_cast<size_t>(e - s);
  if (e < c->end && *e == '\r' && e + 1 < c->end && e[1] == '\n') ++e;
  c->p = e < c->end ? e + 1 : e;
  return true;
}

bool IsBlankLine(const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (s[i] != ' ' && s[i] != '\t') return false;
  }
  return true;
}

// The group code of a code line: blanks around an unsigned number; -1 when not one.
long CodeOf(const char* s, size_t n) {
  size_t i = 0;
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i == n) return -1;
  long code = 0;
  size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9' && digits < 9) {
    code = code * 10 + (s[i] - '0');
    ++i;
    ++digits;
  }
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  return (digits == 0 || i != n) ? -1 : code;
}

}  // namespace

int32_t KitClassifyVectData(const char* data, uint32_t size) {
  static const char kBinarySentinel[] = "AutoCAD Binary DXF";
  if (size >= sizeof kBinarySentinel - 1 &&
      std::memcmp(data, kBinarySentinel, sizeof kBinarySentinel - 1) == 0) {
    return kVectFileBinaryDxf;
  }
  Cursor c{data, data + size};
  if (size >= 3 && static_cast<unsigned char>(data[0]) == 0xEF &&
      static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF) {
    c.p += 3;
  }
  const char* line = nullptr;
  size_t length = 0;
  for (;;) {
    if (!NextLine(&c, &line, &length)) return kVectFileUnknown;
    if (IsBlankLine(line, length)) continue;
    long code = CodeOf(line, length);
    if (!NextLine(&c, &line, &length)) return kVectFileUnknown;
    if (code == 999) continue;
    return (code == 0 && length == 7 && std::memcmp(line, "SECTION", 7) == 0) ? kVectFileDxf
                                                                              : kVectFileUnknown;
  }
}
