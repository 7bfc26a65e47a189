// Locale-independent number formatting with std::to_chars.
#include <charconv>
#include <cmath>
#include <string>

#include "tools/gvzdxf/NumberText.h"

std::string ShortestNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string FixedNumber(double value, int decimals) {
  constexpr double kLimit = 1e7;
  if (!std::isfinite(value)) value = 0.0;
  if (value > kLimit) value = kLimit;
  if (value < -kLimit) value = -kLimit;
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  std::string s(text, result.ptr);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}
