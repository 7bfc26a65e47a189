// Scans a DXF file's ENTITIES and BLOCKS sections for entity names that the plug-in does
// not read (the names of the table of kinds). The host reads the file itself: the
// plug-in's exports say nothing of it.
#include "tools/gvzdxf/PassedOver.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "plugin/DxfKinds.h"
#include "tools/gvzdxf/GroupSource.h"

namespace {

// The names that only frame others.
const char* const kFrameNames[] = {"BLOCK", "ENDBLK", "SEQEND", "VERTEX", "ENDSEC"};

bool IsReadName(std::string_view name) {
  static const std::unordered_set<std::string_view> kNames = [] {
    std::unordered_set<std::string_view> names;
    for (const DxfNameData& row : kDxfNameRows) names.insert(row.dxfName);
    return names;
  }();
  return kNames.count(name) != 0;
}

bool IsFrameName(std::string_view name) {
  for (const char* frame : kFrameNames) {
    if (name == frame) return true;
  }
  return false;
}

// Whether the plug-in reads the entities of a name, and whether it passes them over: the
// answers for the last name asked are kept, since entities of one name mostly come in runs.
class NameKinds {
 public:
  bool IsPassedOver(std::string_view name) {
    Ask(name);
    return lastPassedOver_;
  }
  bool IsRead(std::string_view name) {
    Ask(name);
    return lastRead_;
  }

 private:
  void Ask(std::string_view name) {
    if (asked_ && name == last_) return;
    asked_ = true;
    last_.assign(name.data(), name.size());
    lastRead_ = IsReadName(name);
    lastPassedOver_ = !lastRead_ && !IsFrameName(name);
  }

  bool asked_ = false;
  std::string last_;
  bool lastRead_ = false;
  bool lastPassedOver_ = false;
};

// Whether an entity that the plug-in has no reader for carries proxy graphics, which the
// load draws: groups 310 of at least a header's bytes right after its first group 92 or
// 160, as the plug-in finds them (reader/entities/read_proxy.cpp: only the codes below
// play a part).
class ProxyGraphics {
 public:
  static constexpr int32_t kCodes[] = {92, 93, 100, 160, 161, 162, 310, 311};
  static bool PlaysAPart(int32_t code) {
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
  }
  void Start() {
    phase_ = 0;
    bytes_ = 0;
  }
  void Take(int32_t code, std::string_view value) {
    if (phase_ == 0 && (code == 92 || code == 160)) {
      phase_ = 1;
    } else if ((phase_ == 1 || phase_ == 2) && code == 310) {
      phase_ = 2;
      bytes_ += value.size() / 2;
    } else if (phase_ >= 1) {
      phase_ = 3;
    }
  }
  bool Drawn() const { return bytes_ >= 8; }

 private:
  int phase_ = 0;
  size_t bytes_ = 0;
};

// The layers that hide their entities, from the LAYER entries of the TABLES section, and
// the entity being scanned: whether it is drawn.
class HiddenScan {
 public:
  // A group inside the TABLES section.
  void TableGroup(const ScannedGroup& group) {
    if (group.code == 0) {
      EndLayer();
      inLayer_ = group.value == "LAYER";
      name_.clear();
      colour_ = 0;
      flags_ = 0;
    } else if (inLayer_ && group.code == 2) {
      name_.assign(group.value.data(), group.value.size());
    } else if (inLayer_ && group.code == 62) {
      colour_ = Number(group.value);
    } else if (inLayer_ && group.code == 70) {
      flags_ = Number(group.value);
    }
  }
  void EndTables() {
    EndLayer();
    inLayer_ = false;
  }

  // The start of an entity of ENTITIES or of a block; `read` when the plug-in reads it.
  void StartEntity(bool read, bool inBlock) {
    EndEntity();
    open_ = read;
    inBlock_ = inBlock;
    hiddenLayer_ = !inBlock && IsHidden("0");
    paper_ = false;
  }
  void EntityGroup(const ScannedGroup& group) {
    if (!open_) return;
    if (group.code == 8) hiddenLayer_ = (!inBlock_ || group.value != "0") && IsHidden(group.value);
    if (group.code == 67) paper_ = Number(group.value) == 1;
  }
  // Whether any layer hides its entities: without one, the layers of entities are not
  // looked at.
  bool AnyHidden() const { return !hiddenLayers_.empty(); }
  void EndEntity() {
    if (!open_) return;
    open_ = false;
    if (hiddenLayer_) {
      ++hidden_.hiddenLayers;
    } else if (!inBlock_ && paper_) {
      ++hidden_.paperSpace;
    } else if (!inBlock_) {
      modelDrawn_ = true;
    }
  }
  HiddenEntities Result() {
    EndEntity();
    HiddenEntities result = hidden_;
    if (!modelDrawn_) result.paperSpace = 0;  // a sheet: its paper space is drawn
    return result;
  }

 private:
  static int Number(std::string_view text) {
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos) return 0;
    bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000; ++i) {
      value = value * 10 + (text[i] - '0');
    }
    return static_cast<int>(negative ? -value : value);
  }
  void EndLayer() {
    if (inLayer_ && (colour_ < 0 || (flags_ & 1) != 0)) hiddenLayers_.push_back(name_);
  }
  bool IsHidden(std::string_view layer) const {
    for (const std::string& name : hiddenLayers_) {
      if (name == layer) return true;
    }
    return false;
  }

  std::vector<std::string> hiddenLayers_;
  bool inLayer_ = false;
  std::string name_;
  int colour_ = 0;
  int flags_ = 0;
  bool open_ = false;
  bool inBlock_ = false;
  bool hiddenLayer_ = false;
  bool paper_ = false;
  bool modelDrawn_ = false;
  HiddenEntities hidden_;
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

std::vector<std::pair<std::string, int>> FindPassedOverEntities(const std::string& fileName,
                                                                HiddenEntities* hidden) {
  std::vector<std::pair<std::string, int>> found;
  std::unique_ptr<GroupSource> source = OpenGroupSource(fileName);
  if (source == nullptr) return found;
  NameKinds names;
  HiddenScan drawn;
  ScannedGroup group;
  // What the scan looks at: entity names, and the names of sections and blocks; within an
  // entity passed over, its proxy graphics; when `hidden` is asked for, the layers and
  // spaces of the entities read and the LAYER entries. The group after "SECTION" is read
  // whatever its code: it names the section only when it is a 2.
  const GroupCodes namesOnly{0, 2};
  const GroupCodes spaces{0, 2, 67};
  const GroupCodes places{0, 2, 8, 67};
  const GroupCodes layers{0, 2, 62, 70};
  const GroupCodes any = GroupCodes::All();
  GroupCodes withGraphics = namesOnly;
  for (int32_t code : ProxyGraphics::kCodes) withGraphics.Add(code);
  ProxyGraphics graphics;
  std::string pending;  // the entity passed over unless its proxy graphics are drawn
  bool inPending = false;
  bool inSection = false;  // ENTITIES or BLOCKS
  bool inTables = false;
  bool inBlocks = false;
  bool sectionName = false;
  // The BLOCK or DIMENSION whose first group 2 is still to come, if any.
  enum { kNoName, kBlockName, kDimensionName } wanted = kNoName;
  std::vector<std::string> blocks;      // the names of the BLOCKs
  std::vector<std::string> dimensions;  // the block each DIMENSION names ("" for none)
  for (;;) {
    const GroupCodes& codes = sectionName                      ? any
                              : inPending                      ? withGraphics
                              : hidden == nullptr              ? namesOnly
                              : inTables                       ? layers
                              : inSection && drawn.AnyHidden() ? places
                              : inSection                      ? spaces
                                                               : namesOnly;
    if (!source->Next(&group, codes)) break;
    const std::string_view value = group.value;
    if (inTables && !sectionName) {
      if (group.code == 0 && (value == "ENDSEC" || value == "SECTION")) {
        drawn.EndTables();
        inTables = false;
      } else {
        drawn.TableGroup(group);
        continue;
      }
    }
    if (inSection) drawn.EntityGroup(group);
    if (inPending && group.code != 0) {
      if (ProxyGraphics::PlaysAPart(group.code)) graphics.Take(group.code, value);
      if (group.code != 2) continue;
    }
    if (inPending && group.code == 0) {
      if (!graphics.Drawn()) Count(&found, pending, 1);
      inPending = false;
    }
    if (sectionName) {
      // The group after "SECTION" names the section when its code is 2.
      sectionName = false;
      inSection = group.code == 2 && (value == "ENTITIES" || value == "BLOCKS");
      inBlocks = group.code == 2 && value == "BLOCKS";
      inTables = group.code == 2 && value == "TABLES";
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
    const bool passedOver = inSection && names.IsPassedOver(value);
    drawn.StartEntity(inSection && !passedOver && names.IsRead(value), inBlocks);
    if (!passedOver) continue;
    pending.assign(value.data(), value.size());
    inPending = true;
    graphics.Start();
  }
  if (inPending && !graphics.Drawn()) Count(&found, pending, 1);
  if (hidden != nullptr) *hidden = drawn.Result();
  int unblocked = 0;
  for (const std::string& name : dimensions) {
    bool held = false;
    for (const std::string& block : blocks) held = held || block == name;
    unblocked += !held;
  }
  if (unblocked > 0) Count(&found, "DIMENSION", unblocked);
  return found;
}
