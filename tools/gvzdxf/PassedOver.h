// The entities of a DXF file that a load passes over: the names in its ENTITIES and
// BLOCKS sections that the plug-in does not read, with how often each stands there, and
// the DIMENSIONs whose block (group 2) the drawing does not hold, which draw nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Names in the order of their first appearance, DIMENSION last; empty when the file
// cannot be read.
std::vector<std::pair<std::string, int>> FindPassedOverEntities(const std::string& fileName);
