// The aperture sample arrays, the reference grid, the feed table and the sums
// of an aperture field. The arrays are indexed from 0 here: ray k (counted
// from 1) is element k - 1.
#pragma once

#include <array>
#include <vector>

#include "core/numeric.h"

namespace rays {

// Room for 100,000 samples: parameter 30 up to 177 rays per radius always fits.
inline constexpr int kApertureCapacity = 100000;
inline constexpr int kLargestRaysPerRadius = 177;

struct ApertureSamples {
  ApertureSamples()
      : x(kApertureCapacity),
        y(kApertureCapacity),
        amp(kApertureCapacity),
        phase(kApertureCapacity),
        grid_x(kApertureCapacity),
        grid_y(kApertureCapacity),
        ref_amp(kApertureCapacity) {}

  std::vector<core::Stored> x;       // APX: aperture crossing x, relative to the aperture centre, m
  std::vector<core::Stored> y;       // APY: aperture crossing y, m
  std::vector<core::Stored> amp;     // APAMP: relative amplitude, 0 when spilled
  std::vector<core::Stored> phase;   // APPHASE: phase, radians
  std::vector<core::Stored> grid_x;  // GRIDX: undisturbed grid abscissa, m
  std::vector<core::Stored> grid_y;  // GRIDY: undisturbed grid ordinate, m
  std::vector<core::Stored> ref_amp;  // REFAMP: reference amplitude
};

// What an aperture field adds up besides its samples, single feed or feed array.
struct ApertureField {
  double refpow = 0;  // sum over stored rays of the squared reference amplitude
  double illpow =
      0;          // sum over stored rays of the squared amplitude before spilled rays are zeroed
  int count = 0;  // rays stored
};

// The feed array: NX rows of NY feeds, feed (i, j) at entry (i - 1) NY + j - 1.
struct FeedTable {
  static constexpr int kLargestSide = 31;  // rows, and feeds per row, that the table holds
  static constexpr int kCapacity = kLargestSide * kLargestSide;
  std::array<double, kCapacity> x{};      // FEEDX, m
  std::array<double, kCapacity> y{};      // FEEDY, m
  std::array<double, kCapacity> z{};      // FEEDZ, m
  std::array<double, kCapacity> amp{};    // FEEDAMP
  std::array<double, kCapacity> phase{};  // FEEDPH, radians
  int definitions = 0;                    // 0 until the table has been defined once
};

}  // namespace rays
