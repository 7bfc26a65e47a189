// The loaded image as JSON text, for gvzdxf dump.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/VectImage.h"

// The header and the first `recordCount` records, one record a line, texts decoded by
// `codePage` (0: by each text's font). No address or time appears.
std::string ImageJson(const VectImageHeader* header, int32_t recordCount, int codePage);
