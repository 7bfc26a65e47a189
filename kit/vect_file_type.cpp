// What kind of vector file a file is, from its first groups: leading blank lines and 999
// comments of any length are passed over, read as a stream, so that nothing but the
// first real group decides.
#include <cstdio>
#include <cstring>

#include "kit/KitInternal.h"
#include "plugin/ImageLayout.h"

namespace {

constexpr size_t kKeep = 256;  // a line is judged by its first 256 bytes

// Bytes from a file; Get() gives -1 at the end.
struct FileSource {
  std::FILE* f;
  int Get() { return std::getc(f); }
};

// Takes the next line (CR LF, LF or lone CR ends it), its first kKeep bytes in `line`;
// false at the end of the data.
template <typename Source>
bool NextLine(Source* s, int* carry, char* line, size_t* length) {
  int c = *carry >= 0 ? *carry : s->Get();
  *carry = -1;
  if (c < 0) return false;
  size_t n = 0;
  while (c >= 0 && c != '\n' && c != '\r') {
    if (n < kKeep) line[n] = static_cast<char>(c);
    ++n;
    c = s->Get();
  }
  if (c == '\r') {
    int next = s->Get();
    if (next != '\n') *carry = next;  // a lone CR: the byte after it starts the next line
  }
  *length = n;
  return true;
}

bool IsBlankLine(const char* s, size_t n) {
  if (n > kKeep) return false;
  for (size_t i = 0; i < n; ++i) {
    if (s[i] != ' ' && s[i] != '\t') return false;
  }
  return true;
}

// The group code of a code line: blanks around an unsigned number; -1 when not one.
long CodeOf(const char* s, size_t n) {
  if (n > kKeep) return -1;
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

template <typename Source>
int32_t Classify(Source* s) {
  static const char kBinarySentinel[] = "AutoCAD Binary DXF";
  constexpr size_t kSentinel = sizeof kBinarySentinel - 1;
  // The first bytes: the binary sentinel, or a UTF-8 byte order mark to pass over.
  char start[kSentinel];
  size_t got = 0;
  int carry = -1;
  while (got < kSentinel) {
    int c = s->Get();
    if (c < 0) break;
    start[got++] = static_cast<char>(c);
  }
  if (got == kSentinel && std::memcmp(start, kBinarySentinel, kSentinel) == 0) {
    return kVectFileBinaryDxf;
  }
  size_t skip = got >= 3 && static_cast<unsigned char>(start[0]) == 0xEF &&
                        static_cast<unsigned char>(start[1]) == 0xBB &&
                        static_cast<unsigned char>(start[2]) == 0xBF
                    ? 3
                    : 0;
  // The bytes taken so far are read again, then the rest of the source.
  struct Replay {
    Source* source;
    const char* bytes;
    size_t at, size;
    int Get() { return at < size ? static_cast<unsigned char>(bytes[at++]) : source->Get(); }
  } replay{s, start, skip, got};
  char line[kKeep];
  size_t length = 0;
  for (;;) {
    if (!NextLine(&replay, &carry, line, &length)) return kVectFileUnknown;
    if (IsBlankLine(line, length)) continue;
    long code = CodeOf(line, length);
    if (!NextLine(&replay, &carry, line, &length)) return kVectFileUnknown;
    if (code == 999) continue;  // a comment, however long
    return (code == 0 && length == 7 && std::memcmp(line, "SECTION", 7) == 0) ? kVectFileDxf
                                                                              : kVectFileUnknown;
  }
}

}  // namespace

int32_t KitClassifyVectFile(std::FILE* file) {
  FileSource source{file};
  return Classify(&source);
}
