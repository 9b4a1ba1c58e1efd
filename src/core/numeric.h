// Numeric aliases and the program's own constants.
#pragma once

namespace core {

// Single precision is used exactly where results depend on it: the aperture
// sample arrays, the pattern table and the plot coordinates.
using Stored = float;

// The program's own pi, not std::numbers::pi.
inline constexpr double kPi = 3.1415926535898;
// 1/pi and 1/(2 pi) as the beam figures and the subreflector view multiply
// by them (rounded from the exact pi, so not 1 / kPi).
inline constexpr double kInvPi = 0.31830988618378997;
inline constexpr double kInvTwoPi = 0.15915494309189498;
// The phase pi of the example feed array's rings, written to twelve places.
inline constexpr double kExampleArrayPi = 3.141592653589;

}  // namespace core
