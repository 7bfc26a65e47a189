// Byte output to a new file, and the replacement of a target by a finished file. The DXF
// writer writes a save into a replacement beside its target and commits it over the target
// only when the whole file was written without error.
//
// A replacement keeps what the target was: a symbolic link is followed (the file it names
// is replaced, the link stays), the new file gets the target's mode (and, where the
// process may set them, its owner and group), and its data reach the disk before it takes
// the target's name. A target that could not be replaced whole is refused before anything
// is created: one that is not writable (read-only, or not ours to write), one that is not a
// regular file, and one with several hard links (replacing it would split it from its other
// names; writing into it in place could leave it half written).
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

// Creates the replacement of `target`: a new file in the folder of the file the target
// names, on Linux without a name where the file system allows (a save cut short then
// leaves nothing), else of a unique name that holds the target's and the program's
// ("plan.dxf.GvzDxf-k3x9a2.tmp"), never a longer path than the platform accepts when it
// accepts the target. Null when the target cannot be replaced or nothing can be created.
GVZCOM_API GvzTextFile* GVAPI TextFileCreateReplacement(const char* target);
// Flushes the replacement to the disk, names it if it has no name yet, closes it, moves
// it over its target and flushes the folder; 1 on success. Releases the file in every case; on
// failure the replacement is removed and the target stays as it was.
GVZCOM_API int32_t GVAPI TextFileCommit(GvzTextFile* file);
// Closes and removes a replacement that is not to be committed (or closes and removes a
// file of TextFileCreate).
GVZCOM_API void GVAPI TextFileDiscard(GvzTextFile* file);

// For hosts that say why a save failed: the system's error code (errno on Linux,
// GetLastError on Windows) of this thread's last file operation that failed, since the
// thread's last create; 0 when there was none (or a test seam made it fail).
GVZCOM_API int32_t GVAPI TextFileLastError(void);
}
