// The entities of a DXF file that a load passes over: the names in its ENTITIES and
// BLOCKS sections that the plug-in does not read, with how often each stands there, and
// the DIMENSIONs whose block (group 2) the drawing does not hold, which draw nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Entities of the kinds the plug-in reads that a load does not draw: those of paper space
// (group 67 = 1) while the model space draws something, and those on a layer that is off
// or frozen (in ENTITIES, and in the blocks on a layer other than 0, which takes the
// INSERT's).
struct HiddenEntities {
  int paperSpace = 0;
  int hiddenLayers = 0;
};

// Names in the order of their first appearance, DIMENSION last; empty when the file
// cannot be read. `hidden`, when given, takes the entities not drawn that the same scan
// finds.
std::vector<std::pair<std::string, int>> FindPassedOverEntities(const std::string& fileName,
                                                                HiddenEntities* hidden = nullptr);
