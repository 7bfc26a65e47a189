// Why a load gave up at one of the plug-in's limits (plugin/DxfLimits.h), in words a
// person can act on.
#pragma once

#include <cstdint>
#include <string>

// The limit met when a load of `fileName` failed with `errorCode` and reading stopped at
// `line` (1-based; of a binary file, the line in its text form: BinaryStopLine), in words;
// "" when it was none of them.
std::string ExplainStoppedLoad(const std::string& fileName, int32_t errorCode, int32_t line);
