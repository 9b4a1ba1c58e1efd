/*
 * Fills the sine table and sums the far field at one frequency, either with library sine and
 * cosine or with table entries located by table_index. Both sums add cosines to re and subtract
 * sines from im.
 */
#include "pattern/transform.h"

#include <cmath>

#include "pattern/sine_table.h"

namespace pattern {

namespace {

constexpr int kQuarterTurn = SineTable::kQuarterTurn;
constexpr int kTurn = SineTable::kTurn;
constexpr int kLargestIndex = 2 * kTurn;     // 9784
constexpr double kHalfPi = 1.5707963267949;  // the program's pi / 2
constexpr double kStepsPerRadian = SineTable::kStepsPerRadian;
constexpr double kTurnsPerStep = SineTable::kTurnsPerStep;

}  // namespace

void SINARRAY(SineTable& table) {
  auto& t = table.t;
  // Each quarter-turn sine goes to its mirrored and negated places in the first turn, and to 9784
  // + i, so the cosine of index 9784 stays inside the table.
  for (int i = 0; i <= kQuarterTurn; ++i) {
    const auto s = static_cast<core::Stored>(std::sin(i * kHalfPi / kQuarterTurn));
    t[i] = s;
    t[2 * kQuarterTurn - i] = s;
    t[kLargestIndex + i] = s;
    t[2 * kQuarterTurn + i] = -s;
    t[kTurn - i] = -s;
  }
  // Runs after the first loop, copying its finished first turn into the second.
  for (int i = 1; i <= kTurn; ++i) t[kTurn + i] = t[i];
  for (int j = 0; j < SineTable::kIndices; ++j) {
    table.pairs[2 * j] = t[j];
    table.pairs[2 * j + 1] = t[j + kQuarterTurn];
  }
}

FarField DFTXYAP(Samples x, Samples y, Samples a, Samples p, int n, double u, double v) {
  FarField f;
  if (n > 0) {
    for (int k = 0; k < n; ++k) {
      const double psi = u * x[k] + v * y[k] - p[k];
      f.re += a[k] * std::cos(psi);
      f.im -= a[k] * std::sin(psi);
    }
  } else {
    for (int k = 0; k < -n; ++k) {
      const double psi = u * x[k] + v * y[k];
      f.re += a[k] * std::cos(psi);
      f.im -= a[k] * std::sin(psi);
    }
  }
  return f;
}

int table_index(double psi) {
  const double s = psi * kStepsPerRadian;
  // Example: s = -0.5 steps gives zero turns and j = 4892, so the half step rounds up to the entry
  // of phase 0.
  const double turns = std::trunc(s * kTurnsPerStep);
  const double j = s - kTurn * turns + (kTurn + 0.5);
  // The negated test also sends NaN here, because NaN fails both comparisons.
  if (!(j >= 0 && j < kLargestIndex + 1)) return kTurn;
  return static_cast<int>(j);
}

FarField DFTXYAPROX(Samples x, Samples y, Samples a, Samples p, int n, double u, double v,
                    const SineTable& table) {
  const auto& t = table.t;
  FarField f;
  if (n > 0) {
    for (int k = 0; k < n; ++k) {
      const int j = table_index(u * x[k] + v * y[k] - p[k]);
      f.re += double{a[k]} * t[j + kQuarterTurn];
      f.im -= double{a[k]} * t[j];
    }
  } else {
    for (int k = 0; k < -n; ++k) {
      const int j = table_index(u * x[k] + v * y[k]);
      f.re += double{a[k]} * t[j + kQuarterTurn];
      f.im -= double{a[k]} * t[j];
    }
  }
  return f;
}

}  // namespace pattern
