// Whole-file output through a replacement beside the target, as the plug-in's saves do
// (platform/TextFile.h): the target keeps its identity and is never left half written.
#include <string>

#include "platform/TextFile.h"
#include "tools/gvzdxf/Messages.h"
#include "tools/gvzdxf/OutputFile.h"

bool WriteWholeFile(const std::string& path, const std::string& content, std::string* error) {
  GvzTextFile* file = TextFileCreateReplacement(path.c_str());
  if (file == nullptr) {
    *error = WhyNotReplaceable(path);
    return false;
  }
  // Written in pieces that a 32-bit size holds.
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t at = 0; at < content.size(); at += kPiece) {
    size_t n = content.size() - at < kPiece ? content.size() - at : kPiece;
    if (TextFileWrite(file, content.data() + at, static_cast<uint32_t>(n)) == 0) {
      TextFileDiscard(file);
      *error = WhyNotWritten();
      return false;
    }
  }
  if (TextFileCommit(file) == 0) {
    *error = WhyNotWritten();
    return false;
  }
  return true;
}
