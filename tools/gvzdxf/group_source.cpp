// The groups of DXF text by the kit's line rules (platform/LineRules.h), read in chunks so that
// a scan adds no file-sized buffer to the peak of the load it follows.
//
// A scan looks at every line of a drawing, so the usual group, two short lines, takes a
// fast path: each line's end found with one 16-byte load, the code line read through a
// small cache of the code lines met before.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/LineRules.h"
#include "plugin/DxfBinaryForm.h"
#include "plugin/DxfReadRecords.h"
#include "tools/gvzdxf/GroupSource.h"

namespace {

constexpr int32_t kCommentCode = 999;
constexpr size_t kValueBytes = kDxfValueSize - 1;
constexpr size_t kChunk = size_t{1} << 20;

// A code line as the kit reads it; the usual one (spaces, then at most nine digits)
// without a call.
inline int32_t CodeOf(const char* line, size_t length) {
  const char* p = line;
  const char* end = line + length;
  while (p < end && *p == ' ') ++p;
  if (p < end && end - p <= 9) {
    uint32_t value = 0;
    const char* d = p;
    for (; d < end && KitIsDigit(*d); ++d) value = value * 10 + static_cast<uint32_t>(*d - '0');
    if (d == end) return static_cast<int32_t>(value);
  }
  return KitParseNumber(line, end);
}

// Whether a scan asks for groups of a code; never for comments, which no scan sees.
inline bool IsAsked(int32_t code, const GroupCodes& codes) {
  return code != kCommentCode && codes.Has(code);
}

// The codes of the short code lines met so far, by their bytes, and whether the scan asks
// for them: a drawing writes few distinct ones ("  0", " 10", ...), so most code lines are
// read and judged by one look-up.
class ShortCodes {
 public:
  // Whether the code of the line p[0, n) is asked for, with the code in *code; four bytes
  // are readable at p.
  bool Asked(const char* p, size_t n, const GroupCodes& codes, int32_t* code) {
    if (n == 0 || n > 3) {
      *code = CodeOf(p, n);
      return IsAsked(*code, codes);
    }
    static const uint32_t kMasks[4] = {0, 0xFFu, 0xFFFFu, 0xFFFFFFu};
    uint32_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    // The line's bytes, and its length in the byte above them.
    const uint32_t key = (bytes & kMasks[n]) | static_cast<uint32_t>(n) << 24;
    Entry& entry = entries_[(key * 0x9E3779B1u) >> (32 - kBits)];
    if (entry.key != key) {
      entry.key = key;
      entry.code = CodeOf(p, n);
      entry.codesId = 0;
    }
    if (entry.codesId != codes.id()) {
      entry.codesId = codes.id();
      entry.asked = IsAsked(entry.code, codes);
    }
    *code = entry.code;
    return entry.asked;
  }

 private:
  static constexpr int kBits = 6;
  struct Entry {
    uint32_t key = 0;  // no line has the length 0 here
    int32_t code = 0;
    uint32_t codesId = 0;  // the set `asked` answers for (sets are numbered from 1)
    bool asked = false;
  };
  Entry entries_[1 << kBits];
};

#if defined(__SSE2__)
// The CR and LF bytes among the sixteen at p, as a mask (bit i for p[i]).
inline uint32_t LineEndsIn16(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(
      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')))));
}
#endif

class TextSource final : public GroupSource {
 public:
  // Text held in memory, or (after Open) a file's, read as it is needed.
  explicit TextSource(std::string_view text)
      : data_(text.data()), size_(text.size()), ended_(true) {
    SkipByteOrderMark();
  }

  // `sizeHint` is the file's size as it was seen (0: not known): a file smaller than a
  // chunk is read in one piece of its size.
  bool Open(const std::string& fileName, uintmax_t sizeHint) {
    file_.reset(std::fopen(fileName.c_str(), "rb"));
    if (file_ == nullptr) return false;
    ended_ = false;
    if (sizeHint > 0 && sizeHint < kChunk) chunk_ = static_cast<size_t>(sizeHint) + 1;
    Refill();
    SkipByteOrderMark();
    return true;
  }

  bool Next(ScannedGroup* group, const GroupCodes& codes) override {
    for (;;) {
      if (NextShortGroup(group, codes)) return true;
      // A long line, the end of the buffer or of the data: one group by the general rules.
      const char* line = nullptr;
      size_t length = 0;
      if (!NextLine(&line, &length)) return false;
      // The code is read before the value line, whose reading may move the buffer.
      const int32_t code = CodeOf(line, length);
      const int32_t codeLine = lineNumber_;
      if (!NextLine(&line, &length)) return false;
      if (!IsAsked(code, codes)) continue;
      group->code = code;
      group->value = std::string_view(line, std::min(length, kValueBytes));
      group->line = codeLine;
      return true;
    }
  }

 private:
  void SkipByteOrderMark() {
    if (KitStartsWithByteOrderMark(data_, static_cast<uint32_t>(std::min<size_t>(size_, 16)))) {
      pos_ = kKitByteOrderMarkSize;
    }
  }

  // The groups of two short lines, as long as the data hold them and the byte after each
  // line's end (for a CR LF), the position kept in locals. True with the first group of a
  // code asked for; false where this path cannot go on (the group there still to be read).
  bool NextShortGroup(ScannedGroup* group, const GroupCodes& codes) {
#if defined(__SSE2__)
    const char* const data = data_;
    const size_t size = size_;
    size_t pos = pos_;
    int32_t lines = lineNumber_;
    bool found = false;
    while (size - pos >= 34) {
      const char* const codeLine = data + pos;
      const uint32_t codeEnds = LineEndsIn16(codeLine);
      if (codeEnds == 0) break;
      const size_t n = static_cast<size_t>(__builtin_ctz(codeEnds));
      const char* const valueLine =
          codeLine + n + 1 + (codeLine[n] == '\r' && codeLine[n + 1] == '\n');
      const uint32_t valueEnds = LineEndsIn16(valueLine);
      if (valueEnds == 0) break;
      const size_t m = static_cast<size_t>(__builtin_ctz(valueEnds));
      int32_t code = 0;
      const bool asked = shortCodes_.Asked(codeLine, n, codes, &code);
      pos = static_cast<size_t>(valueLine - data) + m + 1 +
            (valueLine[m] == '\r' && valueLine[m + 1] == '\n');
      lines += 2;
      if (!asked) continue;
      group->code = code;
      group->value = std::string_view(valueLine, m);
      group->line = lines - 1;
      found = true;
      break;
    }
    pos_ = pos;
    lineNumber_ = lines;
    return found;
#else
    static_cast<void>(group);
    static_cast<void>(codes);
    return false;
#endif
  }

  // The next line without its end; false at the end of the data.
  bool NextLine(const char** line, size_t* length) {
    size_t from = pos_;  // where the search for this line's end goes on
    for (;;) {
      const char* start = data_ + pos_;
      const char* end = data_ + size_;
      const char* p = KitFindLineEnd(data_ + from, end);
      // A CR as the last byte read may be the first of a CR LF: its line is complete only
      // once the byte after it is known.
      const bool complete = p < end && (*p == '\n' || p + 1 < end || ended_);
      if (!complete) {
        const size_t searched = static_cast<size_t>(p - start);
        if (Refill()) {
          from = pos_ + searched;
          continue;
        }
        start = data_ + pos_;
        end = data_ + size_;
        p = start + searched;
      }
      if (start == end) return false;
      *line = start;
      *length = static_cast<size_t>(p - start);
      pos_ = static_cast<size_t>((p < end ? KitSkipLineEnd(p, end) : end) - data_);
      ++lineNumber_;
      return true;
    }
  }

  // Moves the unread rest to the front of the buffer and appends the next chunk of the
  // file; false when nothing more came. The buffer is not zero-filled: a scan of many small
  // files spent a fifth of its time clearing a chunk of 1 MiB for each.
  bool Refill() {
    if (file_ == nullptr || ended_) return false;
    const size_t kept = size_ - pos_;
    if (capacity_ < kept + chunk_) {
      std::unique_ptr<char[]> grown(new char[kept + chunk_]);
      if (kept > 0) std::memcpy(grown.get(), data_ + pos_, kept);
      buffer_ = std::move(grown);
      capacity_ = kept + chunk_;
    } else if (pos_ > 0) {
      std::memmove(buffer_.get(), buffer_.get() + pos_, kept);
    }
    const size_t n = std::fread(buffer_.get() + kept, 1, chunk_, file_.get());
    ended_ = n < chunk_;  // the end of the file, or a read error: the data end there
    data_ = buffer_.get();
    pos_ = 0;
    size_ = kept + n;
    return n > 0;
  }

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, &std::fclose};
  std::unique_ptr<char[]> buffer_;  // a file's chunks
  size_t capacity_ = 0;
  size_t chunk_ = kChunk;  // bytes a read asks for
  const char* data_ = nullptr;
  size_t pos_ = 0;  // the start of the next group's code line
  size_t size_ = 0;
  bool ended_ = false;  // nothing more to read beyond data_[size_]
  int32_t lineNumber_ = 0;
  ShortCodes shortCodes_;
};

// Whether the file begins with the binary sentinel.
bool IsBinaryFile(const std::string& fileName) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"),
                                                       &std::fclose);
  char start[kDxfBinarySentinelSize];
  return file != nullptr && std::fread(start, 1, sizeof start, file.get()) == sizeof start &&
         std::memcmp(start, kDxfBinarySentinel, sizeof start) == 0;
}

}  // namespace

std::unique_ptr<GroupSource> OpenGroupSource(const std::string& fileName) {
  // Only a regular file: a FIFO or a device could block or never end.
  std::error_code error;
  if (!std::filesystem::is_regular_file(fileName, error)) return nullptr;
  if (IsBinaryFile(fileName)) return OpenBinaryGroupSource(fileName);
  const uintmax_t size = std::filesystem::file_size(fileName, error);
  auto source = std::make_unique<TextSource>(std::string_view());
  if (!source->Open(fileName, error ? 0 : size)) return nullptr;
  return source;
}

std::unique_ptr<GroupSource> TextGroupSource(std::string_view text) {
  return std::make_unique<TextSource>(text);
}
