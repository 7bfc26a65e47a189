// Whole-file output through a temporary file beside the target.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/gvzdxf/OutputFile.h"

bool WriteWholeFile(const std::string& path, const std::string& content, std::string* error) {
  std::string temporary = path + ".part";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) {
    *error = std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  if (!ok) *error = std::strerror(errno);
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    *error = std::strerror(errno);
  }
  std::error_code code;
  if (ok) {
    std::filesystem::rename(temporary, path, code);
    if (code) {
      ok = false;
      *error = code.message();
    }
  }
  if (!ok) std::filesystem::remove(temporary, code);
  return ok;
}
