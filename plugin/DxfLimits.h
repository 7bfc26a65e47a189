// What one load reads at the most. A drawing beyond one of these limits fails, with error 6
// (error 3 for the limits of memory: the vertices of one polyline and of a whole load),
// and gvzdxf names the limit it met from the drawing (tools/gvzdxf/load_limits.cpp): a new
// limit goes here and into gvzdxf's table of limits.
#pragma once

#include <cstdint>

#include "plugin/DxfAttachData.h"

constexpr int32_t kDxfMaxRecords = 1280000;      // entity records of one load
constexpr int32_t kDxfMaxInsertCount = 1280000;  // INSERT expansions, each cell of a MINSERT one
constexpr int32_t kDxfMaxInsertDepth = 64;       // INSERTs nested in the blocks of one another
// Groups that the reading pass walks within INSERT expansions, over all of them: each
// block's groups times its expansions (nested ones included), a block that makes no
// records counting none, since its expansions are passed over. The count pass applies it
// before the reading pass starts, so a small drawing cannot make a load work for minutes.
constexpr int64_t kDxfMaxExpansionGroups = 100000000;
// Characters of a block's name, and of the layer an INSERT names (AutoCAD's bound).
constexpr int32_t kDxfMaxBlockName = 255;
// Vertex records of one polyline block: (n + 1) * 92 bytes stay within 32-bit sizes.
constexpr uint32_t kDxfMaxPolyVertices = 0x7FFFFFFFu / kDxfPolyRecordSize - 1;
// Vertices of all the polyline records of one load: curves become polylines of many
// points, so that a small drawing of many curves could otherwise need memory far beyond its
// size (about 120 bytes a vertex in the image). A load that needs more fails with error 3
// before it takes the memory.
constexpr uint32_t kDxfMaxLoadPoints = 8000000;
