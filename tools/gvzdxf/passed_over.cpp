// Scans a DXF file's ENTITIES and BLOCKS sections for entity names that the plug-in does
// not read (the names of the table of kinds). The host reads the file itself: the
// plug-in's exports say nothing of it.
#include "tools/gvzdxf/PassedOver.h"

#include <memory>
#include <string_view>

#include "plugin/DxfKinds.h"
#include "tools/gvzdxf/GroupSource.h"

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

// Whether the entities of a name are passed over: the last name asked is kept, since
// entities of one name mostly come in runs.
class NameKinds {
 public:
  bool IsPassedOver(std::string_view name) {
    if (!asked_ || name != last_) {
      asked_ = true;
      last_.assign(name.data(), name.size());
      lastPassedOver_ = !IsReadName(name) && !IsFrameName(name);
    }
    return lastPassedOver_;
  }

 private:
  bool asked_ = false;
  std::string last_;
  bool lastPassedOver_ = false;
};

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
  std::unique_ptr<GroupSource> source = OpenGroupSource(fileName);
  if (source == nullptr) return found;
  NameKinds names;
  ScannedGroup group;
  // What the scan looks at: entity names, and the names of sections and blocks. The group
  // after "SECTION" is read whatever its code: it names the section only when it is a 2.
  const GroupCodes namesOnly{0, 2};
  const GroupCodes any = GroupCodes::All();
  bool inSection = false;  // ENTITIES or BLOCKS
  bool sectionName = false;
  // The BLOCK or DIMENSION whose first group 2 is still to come, if any.
  enum { kNoName, kBlockName, kDimensionName } wanted = kNoName;
  std::vector<std::string> blocks;      // the names of the BLOCKs
  std::vector<std::string> dimensions;  // the block each DIMENSION names ("" for none)
  while (source->Next(&group, sectionName ? any : namesOnly)) {
    const std::string_view value = group.value;
    if (sectionName) {
      // The group after "SECTION" names the section when its code is 2.
      sectionName = false;
      inSection = group.code == 2 && (value == "ENTITIES" || value == "BLOCKS");
      continue;
    }
    if (group.code != 0) {
      if (wanted != kNoName && group.code == 2) {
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
    if (!inSection || !names.IsPassedOver(value)) continue;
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
