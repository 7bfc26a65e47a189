// The differential check of the count pass: its scan of the groups must give what the
// count through the kit's readers gives (the count, or the failure with its code and its
// line), and the reading pass must make exactly the records counted. Used by the tests
// and asserted by the load fuzzer.
#pragma once

#include <string>

// Reads the drawing at `path` as a load does, up to its ENTITIES section, and checks it
// there. True when the checks hold or the load ends before the count; false with the
// difference in *why.
bool CountPassAgrees(const char* path, std::string* why);
