// The groups of a DXF file as the plug-in reads them, for the parts of gvzdxf that look at
// a drawing themselves (the entities passed over, the limits a failed load met, the code
// page of its texts). A source hands out one group at a time, whatever the file's form;
// 999 comments are passed over wherever they stand.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

struct ScannedGroup {
  int32_t code = 0;        // read as the kit reads a number line
  std::string_view value;  // at most the 4095 bytes the plug-in keeps; valid until the next group
  int32_t line = 0;        // the line of the code (1-based)
};

// The group codes a scan asks for: a source passes the others over without looking at
// their values.
class GroupCodes {
 public:
  static GroupCodes All() {
    GroupCodes codes{};
    for (uint32_t& word : codes.words_) word = ~0u;
    codes.others_ = true;
    return codes;
  }
  GroupCodes(std::initializer_list<int32_t> codes) : id_(NextId()) {
    for (int32_t code : codes) {
      if (code >= 0 && code < kCodes) words_[code >> 5] |= 1u << (code & 31);
    }
  }
  void Add(int32_t code) {
    if (code >= 0 && code < kCodes) words_[code >> 5] |= 1u << (code & 31);
  }
  bool Has(int32_t code) const {
    const uint32_t c = static_cast<uint32_t>(code);
    return c < static_cast<uint32_t>(kCodes) ? ((words_[c >> 5] >> (c & 31)) & 1u) != 0 : others_;
  }
  // Tells sets apart: two sets of one id hold the same codes.
  uint32_t id() const { return id_; }

 private:
  static uint32_t NextId() {
    static std::atomic<uint32_t> last{0};
    return ++last;
  }
  static constexpr int32_t kCodes = 1088;  // DXF's codes are 0 to 1071
  uint32_t id_;
  uint32_t words_[kCodes / 32] = {};
  bool others_ = false;  // codes beyond those, and negative ones
};

class GroupSource {
 public:
  virtual ~GroupSource() = default;
  // The next group of one of the codes asked for; false at the end of the data (a last
  // code without its value ends it).
  virtual bool Next(ScannedGroup* group, const GroupCodes& codes) = 0;
  bool Next(ScannedGroup* group) { return Next(group, GroupCodes::All()); }
};

// The groups of the regular file `fileName`, or null when it cannot be read.
std::unique_ptr<GroupSource> OpenGroupSource(const std::string& fileName);

// The groups of DXF text held in memory (the bytes must outlive the source).
std::unique_ptr<GroupSource> TextGroupSource(std::string_view text);
