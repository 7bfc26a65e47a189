// A drawing as gvzdxf reads it to explain a failed load: its blocks and entities, with
// what the plug-in's limits look at (names, the blocks INSERTs and DIMENSIONs name, the
// cells of a MINSERT, the records an entity makes, the points of a polyline, the size of
// its numbers). The plug-in reports only an error code and the line where reading
// stopped; the outline lets gvzdxf name the limit that stands there.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct OutlineEntity {
  std::string kind;
  int32_t line = 0;      // the line of its "0" group
  int32_t offset = -1;   // in a binary file the byte offset of its "0" group
  int32_t lastLine = 0;  // the line of its last value
  int block = -1;        // the block that holds it, -1 in ENTITIES
  std::string layer;     // group 8
  bool paperSpace = false;
  // INSERT and DIMENSION: the block they name (group 2); an INSERT's name or layer longer
  // than the plug-in takes, and the grid of a MINSERT (groups 70 and 71, at least 1).
  std::string blockName;
  std::string longName;
  std::string longLayer;
  int32_t columns = 1;
  int32_t rows = 1;
  int64_t groups = 1;   // its groups, its "0" group among them
  int64_t records = 0;  // the records it makes of its own (not an INSERT's block's)
  // The vertices of the polyline records it makes: exactly for POLYLINE and LWPOLYLINE
  // (their arcs drawn as chords), at least and at most for a curve drawn as chords.
  int64_t points = 0;
  int64_t pointsAtMost = 0;
  double largest = 0.0;       // the largest magnitude of its coordinates and sizes (NaN kept)
  double largestScale = 1.0;  // INSERT: of its scales, at least 1
};

struct OutlineBlock {
  std::string name;
  int32_t nameLine = 0;  // the line of its name (group 2)
  int32_t endLine = 0;   // the line of its "0"/"ENDBLK" group
  std::vector<size_t> entities;
};

struct DrawingOutline {
  std::vector<OutlineEntity> entities;  // in file order
  std::vector<OutlineBlock> blocks;
  std::map<std::string, size_t> blockByName;  // the first block of each name
  std::set<std::string> hiddenLayers;         // off or frozen
  int32_t negativePointCode = 0;  // the line of a negative code in a header variable's point
};

// Reads the outline of a regular file; false when it cannot be read.
bool ReadDrawingOutline(const std::string& fileName, DrawingOutline* outline);
