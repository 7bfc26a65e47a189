// Numbers as text, the same in every locale.
#pragma once

#include <string>

// The shortest text that reads back as the same double; "null" for NaN and infinities
// (the JSON spelling of "no number").
std::string ShortestNumber(double value);
// `decimals` places after the point, trailing zeros dropped; values are held within
// +-1e7 so that a wild coordinate cannot make an endless number.
std::string FixedNumber(double value, int decimals);
