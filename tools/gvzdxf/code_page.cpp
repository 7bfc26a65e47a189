// Which code page a drawing's texts are in: UTF-8 from $ACADVER AC1021 on, else from
// $DWGCODEPAGE, else from the font, by the plug-in's rules (reader/text).
#include <memory>
#include <string>

#include "reader/text/TextEncoding.h"
#include "tools/gvzdxf/GroupSource.h"
#include "tools/gvzdxf/TextDecode.h"

namespace {

// Reads the HEADER section whose name group `source` has just given, as the plug-in's
// header reader does: the value of $ACADVER is its next group when that is a 1, that of
// $DWGCODEPAGE its next group when that is a 3, and the group after $CECOLOR is its value.
int CodePageOfHeader(GroupSource* source) {
  ScannedGroup group;
  int32_t version = 0;
  int32_t namedPage = 0;
  int32_t valueCode = 0;  // the code of the value the variable just named takes, or 0
  while (source->Next(&group)) {
    if (valueCode != 0 && group.code == valueCode) {
      const std::string value(group.value);
      if (valueCode == 1) {
        version = DxfVersionNumber(value.c_str());
      } else {
        namedPage = DxfCodePageOfName(value.c_str());
      }
    }
    valueCode = 0;
    if (group.code == 9) {
      if (group.value == "$ACADVER") valueCode = 1;
      if (group.value == "$DWGCODEPAGE") valueCode = 3;
      if (group.value == "$CECOLOR" && !source->Next(&group)) break;
      continue;
    }
    if (group.code == 0 && group.value == "ENDSEC") break;
  }
  return DxfTextCodePageOf(version, namedPage);
}

}  // namespace

int ReadDrawingCodePage(const std::string& fileName) {
  std::unique_ptr<GroupSource> source = OpenGroupSource(fileName);
  if (source == nullptr) return 0;
  // The first section named HEADER, as the plug-in finds it: a "0"/"SECTION" group whose
  // next group is a 2 that names it.
  ScannedGroup group;
  while (source->Next(&group)) {
    if (group.code != 0 || group.value != "SECTION") continue;
    if (!source->Next(&group)) break;
    if (group.code == 2 && group.value == "HEADER") return CodePageOfHeader(source.get());
  }
  return DxfTextCodePageOf(0, 0);
}
