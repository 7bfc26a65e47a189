// Shared by the fuzz targets: the mode byte, a scratch file, and the leak check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The last input byte chooses a fault; the rest is the drawing.
//   bit 7 clear: no fault.
//   bit 7 set, bit 6 clear: the n-th global memory operation fails (n = bits 0..5, 1-based).
//   bit 7 set, bit 6 set: the progress report n stops the operation (the user's stop).
struct FuzzMode {
  int memoryFault = 0;   // n, or 0
  int progressStop = 0;  // n, or 0
};
FuzzMode TakeFuzzMode(const uint8_t** data, size_t* size);

// Writes the bytes to this process's scratch file and returns its path.
const std::string& WriteScratchFile(const uint8_t* data, size_t size, const char* suffix);

// Aborts when global memory blocks or locks are left behind since `baseline`.
struct GvzMemStats;
void AbortOnLeak(const GvzMemStats& baseline, const char* what);

// The progress handle that stops at report n (0: never stops).
uint32_t FuzzProgressHandle(int stopAt);
