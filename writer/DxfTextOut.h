// The writer's buffered text output, one group at a time: the group code right-aligned in
// three characters on a line of its own, then the value on the next, every line ending in
// CR LF on every platform. Reals are formatted as the C library's "%f" formats them and
// integers as its "%d", but without the C locale; texts are written as they stand.
//
// A failure is kept, as a stream keeps its error: once a write to the file failed, or a
// real was not finite (every reader would take it for 0), nothing more is written and
// ok() is false. The save driver turns that into error 6, in one place. Negative zero is
// written as 0.000000. An output without a file only checks the values, so that a save
// can refuse an image before it creates anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/TextFile.h"
#include "plugin/Pnt3d.h"

class DxfTextOut {
 public:
  static constexpr size_t kBufferSize = 16384;

  // Writes into `file`, which stays the caller's to close; with a null file, nothing is
  // written and only the values are checked.
  explicit DxfTextOut(GvzTextFile* file) : file_(file) {}
  DxfTextOut(const DxfTextOut&) = delete;
  DxfTextOut& operator=(const DxfTextOut&) = delete;

  // A group of a real, in fixed notation with six decimals.
  void Real(int32_t code, double value);
  // A group of an integer, in plain decimal.
  void Integer(int32_t code, int32_t value);
  // A group of a text, as it stands but for a CR or LF in it, which is written as a space:
  // a value is one line of the file.
  void Text(int32_t code, std::string_view value);
  // The three groups of a point: x under `code`, y under code + 10, z under code + 20.
  void Point(int32_t code, const Pnt3d& p) {
    Real(code, p.x);
    Real(code + 10, p.y);
    Real(code + 20, p.z);
  }

  // Only the types named above: a value of another type is a mistake, not a conversion.
  template <typename T>
  void Real(int32_t, T) = delete;
  template <typename T>
  void Integer(int32_t, T) = delete;

  // False for an output that only checks values.
  bool writes() const { return file_ != nullptr; }
  // False once a write failed or a value was not finite.
  bool ok() const { return !failed_; }

  // Writes out what is buffered; 1 when every byte of every group reached the file.
  [[nodiscard]] int Finish();

 private:
  // Room for any group of a number: the code (an int32_t at most), a line end, the
  // number (309 integer digits of a double at most, a sign, the point, six decimals) and
  // a line end.
  static constexpr size_t kGroupRoom = 11 + 2 + 384 + 2;

  // Where the next group of at most kGroupRoom bytes can be formatted in place; null when
  // the buffer lacks the room.
  char* Room() { return kBufferSize - used_ >= kGroupRoom ? buffer_ + used_ : nullptr; }
  void PutValueText(std::string_view text);
  void PutRaw(const char* data, size_t size);
  bool Flush();

  GvzTextFile* file_;
  bool failed_ = false;
  size_t used_ = 0;
  char buffer_[kBufferSize];
};
