// The DXF writer: saves a vector image of this plug-in as an AC1006 ASCII DXF file.
#pragma once

#include <cstdint>

#include "plugin/DxfRecords.h"

[[nodiscard]] int WriteDxfFile(const char* path, HGLOBAL image, uint32_t progress);
