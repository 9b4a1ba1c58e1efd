/*
 * Serves grid powers from a copy of the last call's inputs and outputs when every input matches
 * bit for bit, and sums afresh otherwise. grid_power picks the path: point-by-point mode bypasses
 * the memo and forgets it, a match copies the kept powers, and anything else sums and then records
 * through keep. same_inputs and keep must cover the same fields under the same conditions, or a
 * stale match could slip through. found_ records which path the last call took.
 */
#include "pattern/grid_memo.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace pattern {

namespace {

// Bitwise equality, so that -0 differs from 0 and a NaN equals itself.
template <typename T>
bool same_bits(std::span<const T> a, const std::vector<T>& b) {
  // Sizes are checked first, and memcmp is not called on empty arrays, whose data pointers may be
  // null.
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size_bytes()) == 0);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

template <typename T>
void copy(std::span<const T> from, std::vector<T>& to) {
  to.assign(from.begin(), from.end());
}

}  // namespace

bool GridMemo::same_inputs(const FrequencyGrid& grid, const ApertureSampleSet& samples,
                           const SineTable& sines) const {
  // A negative count counts as no samples, so first(0) is taken.
  const auto n = static_cast<std::size_t>(std::max(samples.count, 0));
  // kept_ comes first, so a fresh memo never matches its empty vectors. Phase is compared only for
  // phased sums, and the sine pairs only for the table transform, just as keep stores them.
  return kept_ && grid.transform == transform_ && samples.phased == phased_ &&
         same_bits(grid.u_shift, u_shift_) && same_bits(grid.v_shift, v_shift_) &&
         same_bits(grid.u, u_) && same_bits(grid.v, v_) && same_bits(samples.x.first(n), x_) &&
         same_bits(samples.y.first(n), y_) && same_bits(samples.amp.first(n), amp_) &&
         (!samples.phased || same_bits(samples.phase.first(n), phase_)) &&
         (grid.transform == Transform::Exact ||
          same_bits(std::span<const core::Stored>(sines.pairs), pairs_));
}

void GridMemo::keep(const FrequencyGrid& grid, const ApertureSampleSet& samples,
                    const SineTable& sines, std::span<const double> power) {
  const auto n = static_cast<std::size_t>(std::max(samples.count, 0));
  copy(grid.u, u_);
  copy(grid.v, v_);
  u_shift_ = grid.u_shift;
  v_shift_ = grid.v_shift;
  transform_ = grid.transform;
  phased_ = samples.phased;
  copy(samples.x.first(n), x_);
  copy(samples.y.first(n), y_);
  copy(samples.amp.first(n), amp_);
  if (samples.phased) {
    copy(samples.phase.first(n), phase_);
  } else {
    phase_.clear();
  }
  if (grid.transform == Transform::Table) {
    copy(std::span<const core::Stored>(sines.pairs), pairs_);
  } else {
    pairs_.clear();
  }
  // The caller passes exactly u.size() * v.size() values, so power_ holds one grid.
  copy(power, power_);
  kept_ = true;
}

void GridMemo::grid_power(const FrequencyGrid& grid, const ApertureSampleSet& samples,
                          const SineTable& sines, GridWorkspace& ws, std::span<double> power) {
  const std::size_t points = grid.u.size() * grid.v.size();
  found_ = false;
  // The memo is forgotten, so a later call sums again rather than reusing powers kept before this
  // one.
  if (ws.point_by_point()) {
    kept_ = false;
    pattern::grid_power(grid, samples, sines, ws, power);
    return;
  }
  if (same_inputs(grid, samples, sines)) {
    // Inputs that match imply the same grid sizes, so power_ fills exactly the points of this
    // grid.
    std::copy(power_.begin(), power_.end(), power.begin());
    found_ = true;
    return;
  }
  pattern::grid_power(grid, samples, sines, ws, power);
  keep(grid, samples, sines, power.first(points));
}

}  // namespace pattern
