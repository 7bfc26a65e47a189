// Which code page a drawing's texts are in: UTF-8 from $ACADVER AC1021 on, else from
// $DWGCODEPAGE, else from the font.
#include <cctype>
#include <memory>
#include <string>

#include "reader/text/TextEncoding.h"
#include "tools/gvzdxf/GroupSource.h"
#include "tools/gvzdxf/TextDecode.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The number after `prefix` in `name`, or 0.
int NumberAfter(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) return 0;
  int value = 0;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || value > 100000) return 0;
    value = value * 10 + (name[i] - '0');
  }
  return value;
}

}  // namespace

int CodePageOfName(const std::string& raw) {
  std::string name = Upper(raw);
  if (int n = NumberAfter(name, "ANSI_")) return n;
  if (int n = NumberAfter(name, "DOS")) return n;
  if (int n = NumberAfter(name, "CP")) return n;
  if (name == "UTF8" || name == "UTF-8") return kCodePageUtf8;
  if (name == "BIG5") return 950;
  if (name == "GB2312" || name == "GBK") return 936;
  if (name == "KSC5601") return 949;
  if (name == "SJIS" || name == "SHIFT_JIS") return kCodePageShiftJis;
  return 0;
}

int CodePageOfCharSet(uint8_t charSet) {
  switch (charSet) {
    case 128: return 932;   // Shift-JIS
    case 129: return 949;   // Hangul
    case 134: return 936;   // simplified Chinese
    case 136: return 950;   // traditional Chinese
    case 161: return 1253;  // Greek
    case 162: return 1254;  // Turkish
    case 163: return 1258;  // Vietnamese
    case 177: return 1255;  // Hebrew
    case 178: return 1256;  // Arabic
    case 186: return 1257;  // Baltic
    case 204: return 1251;  // Cyrillic
    case 222: return 874;   // Thai
    case 238: return 1250;  // Central European
    default: return kCodePageWestern;
  }
}

int CodePageOfVersion(const std::string& version) {
  // "AC1021" and later: four digits after "AC".
  if (version.size() != 6 || version.compare(0, 2, "AC") != 0) return 0;
  int number = NumberAfter(version, "AC");
  return number >= kFirstUtf8Version ? kCodePageUtf8 : 0;
}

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
