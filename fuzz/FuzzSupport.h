// Shared by the fuzz targets: the fault trailer, an in-memory input file, a scratch output
// path, and the leak check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/GlobalMemory.h"

// The last input byte chooses a fault; the rest is the drawing.
//   bit 7 clear: no fault (only that byte is taken).
//   bit 7 set: the byte before it is taken too; bits 5..6 choose the kind and
//   n = (previous byte + 1) * ((bits 0..4) + 1), 1 to 8192, which operation fails:
//     0: the n-th global memory operation (allocation, reallocation, lock);
//     1: the progress report n stops the operation (the user's stop);
//     2: the n-th file operation (create, write, close, replace);
//     3: the n-th global memory operation of the save only (targets that save; others
//        read it as kind 0).
struct FuzzMode {
  int memoryFault = 0;    // n, or 0
  int progressStop = 0;   // n, or 0
  int fileFault = 0;      // n, or 0
  bool saveOnly = false;  // the memory fault is armed for the save, not the load
};
FuzzMode TakeFuzzMode(const uint8_t** data, size_t* size);

// Puts the bytes into this process's in-memory input file and returns a path that opens
// it (a regular file that never touches the disk).
const std::string& InputFile(const uint8_t* data, size_t size);

// A path for an output file in this process's own folder (memory-backed when there is
// such storage); nothing is created there.
const std::string& ScratchOutputPath(const char* suffix);

// True when the file exists.
bool FileExists(const std::string& path);

// Aborts when global memory blocks or locks are left behind since `baseline`.
struct GvzMemStats;
void AbortOnLeak(const GvzMemStats& baseline, const char* what);

// Aborts when the folder of ScratchOutputPath holds anything (a temporary file that a save
// left behind); call it after removing the output.
void AbortOnStrayFiles(const char* what);

// Saves the image to the scratch output with the mode's file fault and stop and with the
// n-th memory operation failing (0: none): a failed save must report a code and leave no
// file, a saved file must hold only finite numbers without a negative zero; then the
// output is removed and nothing may be left beside it.
void FuzzSave(HGLOBAL image, const FuzzMode& mode, int memoryFault);

// The progress handle that stops at report n (0: never stops).
uint32_t FuzzProgressHandle(int stopAt);

// Where the target links the plug-in's own functions (GVZ_COUNT_CHECK): aborts when the
// count pass's scan of the drawing at `path` disagrees with the count through the kit's
// readers or with the records read (tests/support/CountCheck.h). Elsewhere nothing.
void FuzzCheckCountPass(const std::string& path);

// Loads the drawing at `path` as a host does, with the mode's memory fault and stop: an
// image must come with status 0 (it is freed), a failure with a code, and nothing may stay
// allocated. Returns the load's status (0 for an image).
int32_t FuzzLoad(const std::string& path, const FuzzMode& mode);
