// The powers of the last grid summed through a memo, kept with every input
// they came from. The reference pattern sums the undisturbed grid of the
// aperture, which a change of the feed or the subreflector does not move: the
// evaluations of a minimisation, "o" or "p" ask for the same sums again, and
// get the bits they would get by summing.
#pragma once

#include <span>
#include <vector>

#include "core/numeric.h"
#include "pattern/grid_transform.h"
#include "pattern/sine_table.h"

namespace pattern {

class GridMemo {
 public:
  // grid_power, or the powers kept from the last call when every input (the
  // grid, the samples and the sine table) is bitwise the same. Sums point by
  // point, and keeps nothing, when the workspace asks for that.
  void grid_power(const FrequencyGrid& grid, const ApertureSampleSet& samples,
                  const SineTable& sines, GridWorkspace& ws, std::span<double> power);

  // Whether the last call found its powers here.
  bool last_found() const { return found_; }

 private:
  bool same_inputs(const FrequencyGrid& grid, const ApertureSampleSet& samples,
                   const SineTable& sines) const;
  void keep(const FrequencyGrid& grid, const ApertureSampleSet& samples, const SineTable& sines,
            std::span<const double> power);

  bool kept_ = false;
  bool found_ = false;
  std::vector<double> u_, v_;
  double u_shift_ = 0, v_shift_ = 0;
  Transform transform_ = Transform::Exact;
  bool phased_ = false;
  std::vector<core::Stored> x_, y_, amp_, phase_;
  std::vector<core::Stored> pairs_;
  std::vector<double> power_;
};

}  // namespace pattern
