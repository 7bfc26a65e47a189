// Which code page a drawing's texts are in: UTF-8 from $ACADVER AC1021 on, else from
// $DWGCODEPAGE, else from the font.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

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

// A line without its end and the blanks around it.
std::string Trimmed(const std::string& line) {
  size_t b = line.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  size_t e = line.find_last_not_of(" \t\r");
  return line.substr(b, e - b + 1);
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

int ReadDrawingCodePage(const std::string& fileName) {
  // Only a regular file: a FIFO or a device could block or never end.
  std::error_code error;
  if (!std::filesystem::is_regular_file(fileName, error)) return 0;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return 0;
  // Walk the groups (code line, value line) until the HEADER section ends.
  std::string codeLine, valueLine;
  std::string variable;  // the header variable whose value comes next
  int versionPage = 0;
  int namedPage = 0;
  bool inHeader = false;
  while (std::getline(in, codeLine) && std::getline(in, valueLine)) {
    std::string code = Trimmed(codeLine);
    std::string value = Trimmed(valueLine);
    if (code == "0" && (value == "EOF" || (value == "ENDSEC" && inHeader))) break;
    if (code == "2" && value == "HEADER") inHeader = true;
    if (!inHeader) {
      // Only the HEADER section holds them, and it comes first when it is there.
      if (code == "2" && (value == "TABLES" || value == "BLOCKS" || value == "ENTITIES")) break;
      continue;
    }
    if (code == "9") {
      variable = value;
      continue;
    }
    if (variable == "$ACADVER" && code == "1") versionPage = CodePageOfVersion(value);
    if (variable == "$DWGCODEPAGE" && code == "3") namedPage = CodePageOfName(value);
    variable.clear();
  }
  return versionPage != 0 ? versionPage : namedPage;
}
