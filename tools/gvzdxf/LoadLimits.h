// Why a load that stopped inside a drawing with error 6 gave up, when it was one of the
// plug-in's limits: a missing block, a block that inserts itself, INSERTs nested deeper
// than 64 levels, more than 1,280,000 records or INSERT expansions.
#pragma once

#include <cstdint>
#include <string>

// The limit met when reading of `fileName` stopped at `place` (the line, 1-based; in a
// binary file the byte offset of the group), in words; "" when it was none of them.
std::string ExplainStoppedLoad(const std::string& fileName, int32_t place);
