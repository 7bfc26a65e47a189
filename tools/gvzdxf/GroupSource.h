// The groups of a DXF file as the plug-in reads them, for the parts of gvzdxf that look at
// a drawing themselves (the entities passed over, the limits a failed load met, the code
// page of its texts). A source hands out one group at a time, whatever the file's form
// (text, or binary: binary_group_source.cpp); 999 comments are passed over wherever they
// stand.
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
  int32_t line = 0;        // the line of the code (1-based); of a binary file's group, the
                           // line it would stand at in the file's text form (2k + 1 for
                           // the k-th group from 0)
  int32_t offset = -1;     // in a binary file its byte offset (a text source leaves -1)
};

// The group codes a scan asks for: a source passes the others over without looking at
// their values.
class GroupCodes {
 public:
  // Every code: one set made once, so that a scan of every group neither builds a set nor
  // has a source judge its code lines again for each group.
  static const GroupCodes& All() {
    static const GroupCodes kAll = [] {
      GroupCodes codes{};
      for (uint32_t& word : codes.words_) word = ~0u;
      codes.others_ = true;
      return codes;
    }();
    return kAll;
  }
  GroupCodes(std::initializer_list<int32_t> codes) : id_(NextId()) {
    for (int32_t code : codes) {
      if (code >= 0 && code < kCodes) words_[code >> 5] |= 1u << (code & 31);
    }
  }
  // A set that grows is another set: it takes a new id.
  void Add(int32_t code) {
    if (code >= 0 && code < kCodes) words_[code >> 5] |= 1u << (code & 31);
    id_ = NextId();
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

// The groups of the regular file `fileName` in its form, or null when it cannot be read.
std::unique_ptr<GroupSource> OpenGroupSource(const std::string& fileName);

// The groups of DXF text held in memory (the bytes must outlive the source).
std::unique_ptr<GroupSource> TextGroupSource(std::string_view text);

// The groups of a binary DXF file held in memory (the bytes must outlive the source): none
// without the whole sentinel, and none beyond the end of the data or a code of no value
// type. Integers, chunks and reals come as text (a real as the shortest digits that read
// back to it), each valid until the next group.
std::unique_ptr<GroupSource> BinaryGroupSource(std::string_view bytes);
// The same of a regular file, read in chunks (OpenGroupSource's for a binary file), or
// null.
std::unique_ptr<GroupSource> OpenBinaryGroupSource(const std::string& fileName);
// Where a load of the binary file `fileName` stopped, told by the kit as the offset of the
// group it read last, as the line the kit tells of the same stop in the file's text form:
// the value line of the last group that begins at or before `offset`; 0 for none.
int32_t BinaryStopLine(const std::string& fileName, int32_t offset);
