// The writer's buffered text output: formatted writes of one template each, with "\n"
// written as CR LF on every platform and %f, %d and %s formatted as the C library's printf
// formats them, but without the C locale (numbers go through std::to_chars). A value that
// is not finite is never written: it fails the write, since every reader would take it for
// 0; negative zero is written as 0.000000. An output without a file only checks the values,
// so that a save can refuse an image before it creates anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/TextFile.h"
#include "writer/DxfWriteError.h"

// One value of a formatted write; made implicitly from the values that Write takes.
struct DxfOutArg {
  enum Kind { kReal, kInt, kText };
  Kind kind;
  double real = 0.0;
  int32_t integer = 0;
  std::string_view text;

  DxfOutArg(double value) : kind(kReal), real(value) {}
  DxfOutArg(int32_t value) : kind(kInt), integer(value) {}
  DxfOutArg(std::string_view value) : kind(kText), text(value) {}
  DxfOutArg(const char* value) : kind(kText), text(value) {}
};

class DxfTextOut {
 public:
  static constexpr size_t kBufferSize = 16384;

  // Writes into `file`, which stays the caller's to close; with a null file, nothing is
  // written and only the values are checked.
  explicit DxfTextOut(GvzTextFile* file) : file_(file) {}
  DxfTextOut(const DxfTextOut&) = delete;
  DxfTextOut& operator=(const DxfTextOut&) = delete;

  // One formatted write: `format` with each %f, %d and %s replaced by the next value (a
  // double, an int32_t, a text); "%%" is a percent sign. Raises DxfWriteError when the
  // output has failed, now or before, or when a double is not finite.
  template <typename... Args>
  void Write(const char* format, Args... args) {
    const DxfOutArg values[] = {DxfOutArg(args)..., DxfOutArg(0)};
    WriteFormatted(format, values, sizeof...(Args));
  }

  // False for an output that only checks values.
  bool writes() const { return file_ != nullptr; }

  // Writes out what is buffered; 1 when every byte of every write reached the file.
  [[nodiscard]] int Finish();

 private:
  void WriteFormatted(const char* format, const DxfOutArg* values, size_t count);
  void PutText(std::string_view text);       // "\n" becomes CR LF
  void PutValueText(std::string_view text);  // a CR or LF becomes a space
  void PutRaw(const char* data, size_t size);
  bool Flush();

  GvzTextFile* file_;
  bool failed_ = false;
  size_t used_ = 0;
  char buffer_[kBufferSize];
};
