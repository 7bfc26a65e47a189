// Error messages: the file, where reading stopped, and what the code means.
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "kit/GvzKitHost.h"
#include "platform/TextFile.h"
#include "plugin/GvzCom.h"
#include "tools/gvzdxf/GroupSource.h"
#include "tools/gvzdxf/LoadLimits.h"
#include "tools/gvzdxf/Messages.h"

namespace fs = std::filesystem;

namespace {

// GetVectFileType's numbers for an ASCII and for a binary DXF file.
constexpr int32_t kAsciiDxfType = 4;
constexpr int32_t kBinaryDxfType = 5;

// Where the reader stopped, as the kit kept it: "line N: " in a text file, "at byte N: "
// in a binary one (which has no lines), or "" when it noted nothing.
std::string StopPlace() {
  const int32_t offset = GetLastDataOffset();
  if (offset >= 0) return "at byte " + std::to_string(offset) + ": ";
  const int32_t line = GetLastLineNumber();
  return line > 0 ? "line " + std::to_string(line) + ": " : "";
}

// What a path names when it is there but is not a regular file, or "".
std::string NotARegularFile(const std::string& file) {
  std::error_code error;
  fs::file_status status = fs::status(file, error);
  if (error || !fs::exists(status) || fs::is_regular_file(status)) return "";
  const char* what = fs::is_directory(status) ? "a directory"
                     : fs::is_fifo(status)    ? "a FIFO (named pipe)"
                     : fs::is_socket(status)  ? "a socket"
                     : fs::is_character_file(status) || fs::is_block_file(status) ? "a device"
                                                                                  : "not a file";
  return std::string("not a regular file: ") + what;
}

// Error 6 covers every file the plug-in cannot read; says which case it is when the
// whole file is the trouble, or "" when the reader stopped inside it.
std::string WhyNotReadable(const std::string& file) {
  std::string notAFile = NotARegularFile(file);
  if (!notAFile.empty()) return notAFile;
  int32_t handle = DataFileReadOpen(file.c_str());
  if (handle == -1) return "cannot open the file";
  std::string reason;
  if (DataFileSize(handle) == 0) {
    reason = "the file is empty";
  } else {
    int32_t type = GetVectFileType(handle);
    if (type != kAsciiDxfType && type != kBinaryDxfType) reason = "not a DXF file";
  }
  DataFileClose(handle);
  return reason;
}

// The system's words for one of its error codes (errno, or GetLastError on Windows).
std::string SystemErrorText(int32_t code) {
#if defined(_WIN32)
  char text[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.')) --n;
  if (n == 0) return "system error " + std::to_string(code);
  std::string words(text, n);
#else
  std::string words = std::generic_category().message(code);
#endif
  if (!words.empty())
    words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  return words;
}

}  // namespace

const char* DescribeError(int32_t code) {
  switch (code) {
    case 0: return "success";
    case 1: return "stopped by the user";
    case 2: return "the drawing ends too early or lacks a section it needs";
    case 3: return "out of memory";
    case 5: return "nothing to save";
    case 6: return "not a readable DXF file";
    case 7: return "not an image made by the DXF plug-in";
    default: return "unknown error";
  }
}

std::string DescribeFailure(const std::string& file, const char* what) {
  int32_t code = GetErrorStatus();
  std::string reason;
  bool reading = std::strcmp(what, "save") != 0;
  if (code == 6) reason = reading ? WhyNotReadable(file) : WhyNotReplaceable(file);
  bool fileLevel = !reason.empty();  // the file itself is the trouble, not a line of it
  bool atLimit = false;              // one of the plug-in's limits, met where reading stopped
  if (reason.empty() && reading && (code == 6 || code == 3)) {
    // Where reading stopped: a line of a text file; in a binary one the offset of a group,
    // which the limits report takes as the line of that group in the text form. Only a
    // failed load's file is read for it: the kit keeps the offset of the last binary load,
    // and a save's target may be a FIFO that an open would wait on.
    const int32_t offset = GetLastDataOffset();
    const int32_t line = offset >= 0 ? BinaryStopLine(file, offset) : GetLastLineNumber();
    reason = ExplainStoppedLoad(file, code, line);
    atLimit = !reason.empty();
  }
  if (reason.empty()) reason = DescribeError(code);
  std::string message = "gvzdxf: " + file + ": ";
  // The place counts only when the reader stopped on the file's content.
  if (reading && !fileLevel && (code == 2 || code == 6 || atLimit)) message += StopPlace();
  message += std::string(what) + " failed: " + reason + " (error " + std::to_string(code) + ")";
  return message;
}

std::string WhyNotReplaceable(const std::string& file) {
  std::error_code error;
  fs::file_status status = fs::status(file, error);
  if (!error && fs::exists(status)) {
    std::string notAFile = NotARegularFile(file);
    if (!notAFile.empty()) return notAFile;
    if ((status.permissions() & (fs::perms::owner_write | fs::perms::group_write |
                                 fs::perms::others_write)) == fs::perms::none) {
      return "the file is read-only";
    }
    uintmax_t links = fs::hard_link_count(file, error);
    if (!error && links > 1) {
      return "the file has " + std::to_string(links - 1) +
             " other hard link(s), which a new file would split from it";
    }
  }
  return WhyNotWritten();
}

std::string WhyNotWritten() {
  const int32_t code = TextFileLastError();
  if (code == 0) return "cannot write the file";
  return "cannot write the file: " + SystemErrorText(code);
}
