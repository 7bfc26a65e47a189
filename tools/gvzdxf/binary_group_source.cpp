// The groups of a binary DXF file (plugin/DxfBinaryForm.h) as the plug-in reads them: a
// text as it stands, an integer as its decimal digits, a chunk as its hexadecimal digits,
// a real as the shortest digits that give it back. A file is read in chunks, as the text
// scanner reads one (its own refill kept apart: shared, the text scanner's loop took 2 %
// more instructions). A group's line is the one it would have in the file's text form, so
// that what gvzdxf reckons in lines holds for binary drawings too.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "plugin/DxfBinaryForm.h"
#include "plugin/DxfReadRecords.h"
#include "tools/gvzdxf/GroupSource.h"

namespace {

constexpr int32_t kCommentCode = 999;
constexpr uint32_t kValueBytes = kDxfValueSize - 1;
constexpr size_t kChunk = size_t{1} << 20;

class BinarySource final : public GroupSource {
 public:
  // Bytes held in memory, or (after Open) a file's, read as they are needed.
  explicit BinarySource(std::string_view bytes)
      : data_(bytes.data()), size_(bytes.size()), ended_(true) {
    Start();
  }

  bool Open(const std::string& fileName) {
    file_.reset(std::fopen(fileName.c_str(), "rb"));
    if (file_ == nullptr) return false;
    ended_ = false;
    Refill();
    Start();
    return true;
  }

  bool Next(ScannedGroup* group, const GroupCodes& codes) override {
    if (form_ == kDxfTextGroups) return false;
    for (;;) {
      DxfBinarySpan span;
      int32_t find = kDxfBinaryCut;
      // A group that the buffer holds only in part is found again once more came.
      while (find == kDxfBinaryCut) {
        if (pos_ >= size_ && !Refill()) return false;
        find = DxfFindBinaryGroup(form_, Bytes(), static_cast<uint32_t>(size_),
                                  static_cast<uint32_t>(pos_), &span);
        if (find == kDxfBinaryCut && !Refill()) return false;
      }
      if (find != kDxfBinaryFound) return false;  // a code of no type: the data end there
      const size_t start = pos_;
      pos_ = span.next;
      ++groups_;
      if (span.code == kCommentCode || !codes.Has(span.code)) continue;
      group->code = span.code;
      group->line = static_cast<int32_t>(2 * groups_ - 1);  // files are below 2 GiB
      group->offset = static_cast<int32_t>(dropped_ + start);
      if (span.type == kDxfBinaryText) {
        group->value = std::string_view(data_ + span.value, std::min(span.length, kValueBytes));
      } else if (span.type == kDxfBinaryReal) {
        const double real = DxfLoadLittle<double>(Bytes() + span.value);
        const std::to_chars_result r = std::to_chars(text_, text_ + sizeof text_, real);
        group->value = std::string_view(text_, static_cast<size_t>(r.ptr - text_));
      } else {
        const uint32_t n = DxfBinaryValueText(Bytes(), span, text_, sizeof text_);
        group->value = std::string_view(text_, n);
      }
      return true;
    }
  }

 private:
  const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(data_); }

  // The form told by the sentinel and the first group; the groups begin after the sentinel.
  void Start() {
    form_ = DxfBinaryFormOf(data_, static_cast<uint32_t>(std::min<size_t>(size_, UINT32_MAX)));
    pos_ = kDxfBinarySentinelSize;
  }

  // Moves the unread rest to the front of the buffer and appends the next chunk of the
  // file; false when nothing more came.
  bool Refill() {
    if (file_ == nullptr || ended_) return false;
    const size_t from = std::min(pos_, size_);
    const size_t kept = size_ - from;
    if (from > 0) std::memmove(buffer_.data(), buffer_.data() + from, kept);
    if (buffer_.size() < kept + kChunk) buffer_.resize(kept + kChunk);
    const size_t n = std::fread(buffer_.data() + kept, 1, kChunk, file_.get());
    ended_ = n < kChunk;  // the end of the file, or a read error: the data end there
    data_ = buffer_.data();
    dropped_ += from;
    pos_ -= from;
    size_ = kept + n;
    return n > 0;
  }

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, &std::fclose};
  std::vector<char> buffer_;  // a file's chunks
  const char* data_ = nullptr;
  size_t pos_ = 0;  // the start of the next group in data_
  size_t size_ = 0;
  size_t dropped_ = 0;  // bytes of the file before data_
  bool ended_ = false;  // nothing more to read beyond data_[size_]
  int32_t form_ = kDxfTextGroups;
  int64_t groups_ = 0;        // groups found so far, comments and those passed over among them
  char text_[kDxfValueSize];  // a value written as text
};

}  // namespace

std::unique_ptr<GroupSource> BinaryGroupSource(std::string_view bytes) {
  return std::make_unique<BinarySource>(bytes);
}

std::unique_ptr<GroupSource> OpenBinaryGroupSource(const std::string& fileName) {
  // Only a regular file: a FIFO or a device could block or never end.
  std::error_code error;
  if (!std::filesystem::is_regular_file(fileName, error)) return nullptr;
  auto source = std::make_unique<BinarySource>(std::string_view());
  if (!source->Open(fileName)) return nullptr;
  return source;
}

int32_t BinaryStopLine(const std::string& fileName, int32_t offset) {
  std::unique_ptr<GroupSource> source = OpenBinaryGroupSource(fileName);
  if (source == nullptr) return 0;
  int32_t line = 0;
  ScannedGroup group;
  while (source->Next(&group) && group.offset <= offset) line = group.line + 1;
  return line;
}
