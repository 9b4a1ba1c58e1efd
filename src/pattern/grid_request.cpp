/*
 * Reads the grid size and the transforms from parameters 31 and 32.
 */
#include "pattern/grid_request.h"

#include <cmath>

#include "pattern/tables.h"

namespace pattern {
namespace {

int truncated_magnitude(double v) {
  const double a = std::fabs(v);
  constexpr int kCap = PatternTable::kRows;
  // A NaN fails a < kCap and takes the cap; for example, -7.9 gives 7.
  return a < kCap ? static_cast<int>(a) : kCap;
}

// Zero, negative values and NaN all fail count > 0 and give Table.
Transform transform_for(double count) { return count > 0 ? Transform::Exact : Transform::Table; }

}  // namespace

GridRequest grid_request(const params::ParameterTable& p) {
  return {truncated_magnitude(p.par(31)), truncated_magnitude(p.par(32)), transform_for(p.par(31)),
          transform_for(p.par(32))};
}

}  // namespace pattern
