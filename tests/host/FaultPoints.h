// Which fault points a sweep tries, and how many operations of a kind a call makes: shared
// by the Linux test suites and the test host, so both builds sweep by the same rule.
#pragma once

#include <cstdint>
#include <vector>

// The points 1..count to try: all of them up to `full`, else a stride that keeps the first
// and the last 64.
inline std::vector<int32_t> FaultPoints(int32_t count, int32_t full) {
  std::vector<int32_t> points;
  int32_t stride = count <= full ? 1 : count / full + 1;
  for (int32_t k = 1; k <= count; ++k) {
    if (k <= 64 || k > count - 64 || k % stride == 0) points.push_back(k);
  }
  return points;
}

// How many operations of a kind a call makes: the largest n whose fault fires. `call(n)`
// arms the fault at n (0: none), runs, disarms and tells whether it fired.
template <typename Call>
int32_t CountOperations(Call call) {
  int32_t n = 1;
  while (call(n)) n *= 2;
  int32_t low = n / 2;  // fires at low (or low is 0), not at n
  int32_t high = n;
  while (high - low > 1) {
    int32_t mid = low + (high - low) / 2;
    (call(mid) ? low : high) = mid;
  }
  return low;
}
