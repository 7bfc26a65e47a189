// The exception that a failed formatted write raises. Each section writer catches exactly
// this type around its writes and turns it into error 6; nothing else in the writer throws.
#pragma once

#include <cstdint>

struct DxfWriteError {
  static constexpr uint32_t kCode = 0xE0000001u;  // identifies the failure; carries nothing else
  uint32_t code() const { return kCode; }
};
