// Byte output to a new file, and the replacement of a target by a finished file. The DXF
// writer writes a save through this beside its target and moves it over the target only
// when the whole file was written and closed without error.
#pragma once

#include <cstdint>

#include "platform/GvzCall.h"

// An open output file; only these functions look inside.
struct GvzTextFile;

extern "C" {
// Creates `path` for writing; fails (null) when it exists already or cannot be created.
GVZCOM_API GvzTextFile* GVAPI TextFileCreate(const char* path);
// Writes `size` bytes; 1 when all were written, 0 on failure.
GVZCOM_API int32_t GVAPI TextFileWrite(GvzTextFile* file, const void* data, uint32_t size);
// Closes the file and releases the handle in every case; 1 when the system reported no
// error, 0 otherwise (the data may then not be on the disk).
GVZCOM_API int32_t GVAPI TextFileClose(GvzTextFile* file);
// Moves the file `from` over `to`, replacing a file that exists there; 1 on success.
GVZCOM_API int32_t GVAPI TextFileReplace(const char* from, const char* to);
}
