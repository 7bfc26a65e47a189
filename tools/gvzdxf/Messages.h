// What gvzdxf tells a person when a file fails.
#pragma once

#include <cstdint>
#include <string>

// What an error code means, in words a person can act on.
const char* DescribeError(int32_t code);

// One line (without its end) that says why `what` (a load, a save, ...) of `file` failed:
// the file, the line where reading stopped when the reader failed, and the meaning of
// this thread's error status. Call it on the thread that ran the failed operation.
std::string DescribeFailure(const std::string& file, const char* what);

// Why a file could not be replaced, when that can be seen from outside (not a regular file,
// read-only, other hard links), else WhyNotWritten().
std::string WhyNotReplaceable(const std::string& file);

// "cannot write the file", with the system's reason for this thread's last failed file
// operation when it gave one ("no space left on device").
std::string WhyNotWritten();
