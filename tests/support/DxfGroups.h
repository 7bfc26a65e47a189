// Saved DXF text as groups, and expected groups written inline, so that a comparison can
// name the first group that differs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A group as its two lines stand in the file: the code line as written (" 10") and the
// value line.
struct DxfGroupLines {
  std::string code;
  std::string value;
};
using DxfGroupList = std::vector<DxfGroupLines>;

// Groups written inline as "code|value|code|value...", codes as numbers ("10|1.000000");
// each code line is the number right-aligned in three characters, as the writer writes
// them.
DxfGroupList Groups(const std::string& compact);

// Several entities' groups, one inline text each, in order.
DxfGroupList Groups(std::initializer_list<const char*> entities);

// The groups of a VERTEX at (x, y) with every other field 0, as the writer writes it.
DxfGroupList PlainVertex(double x, double y);

// Appends `more` to `groups`.
void Append(DxfGroupList* groups, const DxfGroupList& more);

// The groups of saved DXF text, whose lines end in CR LF.
DxfGroupList GroupsOfFile(const std::string& bytes);

// The groups of a section of saved DXF text ("HEADER", "ENTITIES"): after its name group,
// up to its ENDSEC (not included); empty when there is no such section.
DxfGroupList SectionGroups(const std::string& bytes, const std::string& name);

// Equal lists; otherwise a failure that names the first group that differs.
::testing::AssertionResult SameGroups(const DxfGroupList& got, const DxfGroupList& want);
