// Scans a DXF file's ENTITIES and BLOCKS sections for entity names that the plug-in does
// not read (the names of the table of kinds). The host reads the file itself: the
// plug-in's exports say nothing of it.
#include "tools/gvzdxf/PassedOver.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "plugin/DxfKinds.h"

namespace {

// The names that only frame others.
const char* const kFrameNames[] = {"BLOCK", "ENDBLK", "SEQEND", "VERTEX", "ENDSEC"};

bool IsReadName(std::string_view name) {
  for (const DxfNameData& row : kDxfNameRows) {
    if (name == row.dxfName) return true;
  }
  return false;
}

bool IsFrameName(std::string_view name) {
  for (const char* frame : kFrameNames) {
    if (name == frame) return true;
  }
  return false;
}

// The lines of a file, read in chunks so that the scan adds no file-sized buffer to the
// peak of the load it follows; a line ends at CR LF, LF or a lone CR. A line handed out
// stays valid until the next call.
class LineSource {
 public:
  explicit LineSource(const std::string& fileName) : file_(std::fopen(fileName.c_str(), "rb")) {}
  ~LineSource() {
    if (file_ != nullptr) std::fclose(file_);
  }
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;

  bool Next(std::string_view* line) {
    for (;;) {
      const char* begin = buffer_.data() + pos_;
      const size_t left = buffer_.size() - pos_;
      const void* lf = std::memchr(begin, '\n', left);
      size_t end = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - begin) : left;
      const void* cr = std::memchr(begin, '\r', end);
      if (cr != nullptr) end = static_cast<size_t>(static_cast<const char*>(cr) - begin);
      // A line end at the chunk's last byte may be the CR of a CR LF: read on first.
      const bool complete = end + 1 < left || (end + 1 == left && begin[end] == '\n');
      if (complete || !Refill()) {
        if (left == 0) return false;
        *line = std::string_view(begin, end);
        pos_ += end;
        if (pos_ < buffer_.size() && buffer_[pos_] == '\r') ++pos_;
        if (pos_ < buffer_.size() && buffer_[pos_] == '\n') ++pos_;
        return true;
      }
    }
  }

 private:
  // Moves the unread rest to the front and appends the next chunk; false at the end.
  bool Refill() {
    if (file_ == nullptr || std::feof(file_)) return false;
    buffer_.erase(0, pos_);
    pos_ = 0;
    const size_t kept = buffer_.size();
    buffer_.resize(kept + kChunk);
    const size_t n = std::fread(&buffer_[kept], 1, kChunk, file_);
    buffer_.resize(kept + n);
    return n > 0;
  }

  static constexpr size_t kChunk = 1 << 20;
  std::FILE* file_;
  std::string buffer_;
  size_t pos_ = 0;
};

bool IsCode(std::string_view line, std::string_view code) {
  size_t i = line.find_first_not_of(" \t");
  return i != std::string_view::npos && line.substr(i) == code;
}

void Count(std::vector<std::pair<std::string, int>>* found, std::string_view name, int n) {
  for (auto& entry : *found) {
    if (entry.first == name) {
      entry.second += n;
      return;
    }
  }
  found->emplace_back(std::string(name), n);
}

}  // namespace

std::vector<std::pair<std::string, int>> FindPassedOverEntities(const std::string& fileName) {
  std::vector<std::pair<std::string, int>> found;
  LineSource lines(fileName);
  std::string_view line;
  bool inSection = false;  // ENTITIES or BLOCKS
  bool sectionName = false;
  // The BLOCK or DIMENSION whose first group 2 is still to come, if any.
  enum { kNoName, kBlockName, kDimensionName } wanted = kNoName;
  std::vector<std::string> blocks;      // the names of the BLOCKs
  std::vector<std::string> dimensions;  // the block each DIMENSION names ("" for none)
  for (;;) {
    // What the code line says is taken before the value line is read: reading may move
    // the buffer the code line lies in.
    if (!lines.Next(&line)) break;
    const bool codeZero = IsCode(line, "0");
    const bool codeTwo = !codeZero && IsCode(line, "2");
    if (!lines.Next(&line)) break;
    const std::string_view value = line;
    if (sectionName) {
      sectionName = false;
      inSection = value == "ENTITIES" || value == "BLOCKS";
      continue;
    }
    if (!codeZero) {
      if (wanted != kNoName && codeTwo) {
        if (wanted == kBlockName) blocks.emplace_back(value);
        if (wanted == kDimensionName) dimensions.back() = std::string(value);
        wanted = kNoName;
      }
      continue;
    }
    wanted = !inSection             ? kNoName
             : value == "BLOCK"     ? kBlockName
             : value == "DIMENSION" ? kDimensionName
                                    : kNoName;
    if (value == "SECTION") {
      sectionName = true;
      continue;
    }
    if (value == "ENDSEC") inSection = false;
    if (inSection && value == "DIMENSION") dimensions.emplace_back();
    if (!inSection || IsReadName(value) || IsFrameName(value)) continue;
    Count(&found, value, 1);
  }
  int unblocked = 0;
  for (const std::string& name : dimensions) {
    bool held = false;
    for (const std::string& block : blocks) held = held || block == name;
    unblocked += !held;
  }
  if (unblocked > 0) Count(&found, "DIMENSION", unblocked);
  return found;
}
