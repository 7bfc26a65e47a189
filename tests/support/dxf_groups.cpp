/*
 * Turns DXF text, inline or saved, into lists of code and value lines and compares two such lists
 * as plain text. Expected groups are padded to the file's form, so numbers match only when their
 * written digits do. SectionGroups narrows a saved file to one section before SameGroups looks for
 * the first difference.
 */
#include <cstdio>

#include "tests/support/DxfGroups.h"

namespace {

std::string CodeLine(const std::string& number) {
  char line[16];
  // "0" becomes "  0" and "10" becomes " 10"; std::stoi throws when the field does not start with
  // a number.
  std::snprintf(line, sizeof line, "%3d", std::stoi(number));
  return line;
}

std::string Shown(const DxfGroupList& groups, size_t i) {
  if (i >= groups.size()) return "(none)";
  return "'" + groups[i].code + "' '" + groups[i].value + "'";
}

}  // namespace

DxfGroupList Groups(const std::string& compact) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t bar = compact.find('|', start);
    fields.push_back(compact.substr(start, bar == std::string::npos ? bar : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  DxfGroupList groups;
  // Fields pair up as code and value, so a last code without a value is dropped; an empty value
  // between two bars is kept.
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    groups.push_back({CodeLine(fields[i]), fields[i + 1]});
  }
  return groups;
}

DxfGroupList Groups(std::initializer_list<const char*> entities) {
  DxfGroupList groups;
  for (const char* entity : entities) {
    DxfGroupList one = Groups(std::string(entity));
    groups.insert(groups.end(), one.begin(), one.end());
  }
  return groups;
}

DxfGroupList PlainVertex(double x, double y) {
  char vertex[200];
  std::snprintf(vertex, sizeof vertex,
                "0|VERTEX|10|%f|20|%f|30|0.000000|40|0.000000|41|0.000000|42|0.000000|70|0|50|"
                "0.000000|71|0|72|0|73|0|74|0",
                x, y);
  return Groups(std::string(vertex));
}

void Append(DxfGroupList* groups, const DxfGroupList& more) {
  groups->insert(groups->end(), more.begin(), more.end());
}

DxfGroupList GroupsOfFile(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    // A last line without CR LF still counts, while a final CR LF adds no empty line.
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  DxfGroupList groups;
  for (size_t i = 0; i < lines.size(); i += 2) {
    // An odd line count leaves a code alone; the marker keeps it visible in a comparison.
    groups.push_back({lines[i], i + 1 < lines.size() ? lines[i + 1] : "(missing)"});
  }
  return groups;
}

DxfGroupList SectionGroups(const std::string& bytes, const std::string& name) {
  DxfGroupList all = GroupsOfFile(bytes);
  for (size_t i = 0; i + 1 < all.size(); ++i) {
    if (all[i].code != "  0" || all[i].value != "SECTION") continue;
    if (all[i + 1].code != "  2" || all[i + 1].value != name) continue;
    // Skips the SECTION and name groups; without an ENDSEC the section runs to the end.
    size_t end = i + 2;
    while (end < all.size() && !(all[end].code == "  0" && all[end].value == "ENDSEC")) ++end;
    return DxfGroupList(all.begin() + static_cast<std::ptrdiff_t>(i + 2),
                        all.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return {};
}

::testing::AssertionResult SameGroups(const DxfGroupList& got, const DxfGroupList& want) {
  // Taking the longer length makes a missing or extra group at the end fail too.
  size_t n = got.size() > want.size() ? got.size() : want.size();
  for (size_t i = 0; i < n; ++i) {
    if (i < got.size() && i < want.size() && got[i].code == want[i].code &&
        got[i].value == want[i].value) {
      continue;
    }
    return ::testing::AssertionFailure()
           << "group " << i << " of " << want.size() << " differs: got " << Shown(got, i)
           << ", want " << Shown(want, i) << (i > 0 ? ", after " + Shown(want, i - 1) : "");
  }
  return ::testing::AssertionSuccess();
}
