// The fault injection that the platform's test seams share: armed with a set of
// operation kinds and a count n, the n-th operation of those kinds fails, once.
#pragma once

#include <cstdint>

struct FaultCountdown {
  uint32_t mask = 0;
  int32_t countdown = 0;
  int32_t fired = 0;

  // n = 0 disarms.
  void Arm(uint32_t opMask, int32_t n) {
    mask = n > 0 ? opMask : 0;
    countdown = n;
    fired = 0;
  }

  // Counts one operation of kind `op`; true when it is the one to fail.
  bool Fires(uint32_t op) {
    if ((mask & op) == 0 || countdown <= 0) return false;
    if (--countdown > 0) return false;
    mask = 0;
    fired = 1;
    return true;
  }
};
