// Writing a whole output file so that a failure leaves nothing half written.
#pragma once

#include <string>

// Writes `content` into a replacement of `path` (the file it names keeps its mode, owner
// and links) and commits it; false with *error set when that fails, and then `path` is as
// it was.
bool WriteWholeFile(const std::string& path, const std::string& content, std::string* error);
