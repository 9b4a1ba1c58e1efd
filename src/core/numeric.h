// Numeric aliases and the program's own constants.
#pragma once

namespace core {

// Single precision is used exactly where results depend on it: the aperture
// sample arrays, the pattern table and the plot coordinates.
using Stored = float;

// The program's own pi, not std::numbers::pi.
inline constexpr double kPi = 3.1415926535898;

}  // namespace core
