// Scans a DXF file's ENTITIES and BLOCKS sections for entity names that the plug-in does
// not read (the names of the table of kinds). The host reads the file itself: the
// plug-in's exports say nothing of it.
#include "tools/gvzdxf/PassedOver.h"

#include <fstream>
#include <iterator>

#include "plugin/DxfKinds.h"

namespace {

// The names that only frame others.
const char* const kFrameNames[] = {"BLOCK", "ENDBLK", "SEQEND", "VERTEX", "ENDSEC"};

bool IsReadName(const std::string& name) {
  for (const DxfNameData& row : kDxfNameRows) {
    if (name == row.dxfName) return true;
  }
  return false;
}

bool IsFrameName(const std::string& name) {
  for (const char* frame : kFrameNames) {
    if (name == frame) return true;
  }
  return false;
}

// The next line of `data` from *pos; a line ends at CR LF, LF or a lone CR.
bool NextLine(const std::string& data, size_t* pos, std::string* line) {
  if (*pos >= data.size()) return false;
  size_t end = data.find_first_of("\r\n", *pos);
  if (end == std::string::npos) end = data.size();
  line->assign(data, *pos, end - *pos);
  *pos = end;
  if (*pos < data.size() && data[*pos] == '\r') ++*pos;
  if (*pos < data.size() && data[*pos] == '\n') ++*pos;
  return true;
}

bool IsCode(const std::string& line, const char* code) {
  size_t i = line.find_first_not_of(" \t");
  return i != std::string::npos && line.compare(i, std::string::npos, code) == 0;
}

void Count(std::vector<std::pair<std::string, int>>* found, const std::string& name, int n) {
  for (auto& entry : *found) {
    if (entry.first == name) {
      entry.second += n;
      return;
    }
  }
  found->emplace_back(name, n);
}

}  // namespace

std::vector<std::pair<std::string, int>> FindPassedOverEntities(const std::string& fileName) {
  std::vector<std::pair<std::string, int>> found;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return found;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t pos = 0;
  std::string code;
  std::string value;
  bool inSection = false;  // ENTITIES or BLOCKS
  bool sectionName = false;
  // The BLOCK or DIMENSION whose first group 2 is still to come, if any.
  enum { kNoName, kBlockName, kDimensionName } wanted = kNoName;
  std::vector<std::string> blocks;      // the names of the BLOCKs
  std::vector<std::string> dimensions;  // the block each DIMENSION names ("" for none)
  while (NextLine(data, &pos, &code) && NextLine(data, &pos, &value)) {
    if (sectionName) {
      sectionName = false;
      inSection = value == "ENTITIES" || value == "BLOCKS";
      continue;
    }
    if (!IsCode(code, "0")) {
      if (wanted != kNoName && IsCode(code, "2")) {
        if (wanted == kBlockName) blocks.push_back(value);
        if (wanted == kDimensionName) dimensions.back() = value;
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
