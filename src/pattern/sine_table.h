// The sine table of the table transform, filled once at start-up.
#pragma once

#include <array>

#include "core/numeric.h"

namespace pattern {

// The sine table of the table transform: T(k) = sin(2 pi k / 4892), k = 0..11007.
struct SineTable {
  static constexpr int kQuarterTurn = 1223;
  static constexpr int kTurn = 4 * kQuarterTurn;                  // 4892 steps per turn
  static constexpr double kStepsPerRadian = 778.5859816055503;    // 4892 / (2 pi)
  static constexpr double kTurnsPerStep = 0.0002044153720359771;  // 1 / 4892
  static constexpr int kIndices = 2 * kTurn + 1;         // the table indices of a phase, 0 .. 9784
  static constexpr int kSize = kIndices + kQuarterTurn;  // 11008: the cosine of every index
  std::array<core::Stored, kSize> t{};
  // T(j) and T(j + 1223) side by side for every index j, filled with t: the
  // grid sums read both with one load.
  std::array<core::Stored, 2 * kIndices> pairs{};
};

}  // namespace pattern
