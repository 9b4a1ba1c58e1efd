// The sine table of the table transform, filled once at start-up.
#pragma once

#include <array>

#include "core/numeric.h"

namespace pattern {

// The sine table of the table transform: T(k) = sin(2 pi k / 4892), k = 0..11007.
struct SineTable {
  static constexpr int kSize = 11008;
  static constexpr int kIndices = 9785;  // the table indices of a phase, 0 .. 9784
  std::array<core::Stored, kSize> t{};
  // T(j) and T(j + 1223) side by side for every index j, filled with t: the
  // grid sums read both with one load.
  std::array<core::Stored, 2 * kIndices> pairs{};
};

}  // namespace pattern
