/*
 * Checks that grid_request reads parameters 31 and 32 of a ParameterTable into grid sizes nu and
 * nv and into the transform chosen for the reference and the actual patterns.
 */
#include "pattern/grid_request.h"

#include <gtest/gtest.h>

#include <cmath>

#include "pattern/tables.h"

namespace pattern {
namespace {

// The row count of the pattern table is the ceiling every requested size is expected to meet.
constexpr int kCap = PatternTable::kRows;

TEST(GridRequest, SizesAreTheTruncatedMagnitudesCappedAtTheTable) {
  // Each size is the magnitude truncated toward zero and then capped. -24.9 gives 24, -0.0 gives
  // 0, and NaN or ±1e300 give kCap.
  const struct {
    double p31, p32;
    int nu, nv;
  } cases[] = {
      {-24.9, 10.2, 24, 10},
      {0.7, -0.0, 0, 0},
      {1e300, -1e300, kCap, kCap},
      {std::nan(""), 20300.9, kCap, 20300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p31 << ", " << c.p32);
    params::ParameterTable p;
    p.par(31) = c.p31;
    p.par(32) = c.p32;
    const GridRequest g = grid_request(p);
    EXPECT_EQ(g.nu, c.nu);
    EXPECT_EQ(g.nv, c.nv);
    // The grid has one more node than its size on each axis, so sizes 24 and 10 give 25 * 11 = 275
    // points.
    EXPECT_EQ(g.points(), (c.nu + 1) * (c.nv + 1));
  }
}

// Parameter 31 chooses the transform of the reference and phaseless
// patterns, parameter 32 that of the actual pattern: exact only above zero.
TEST(GridRequest, SignsChooseTheTransforms) {
  const struct {
    double value;
    Transform transform;
  } cases[] = {
      {14, Transform::Exact},   {0.5, Transform::Exact}, {0, Transform::Table},
      {-0.0, Transform::Table}, {-14, Transform::Table}, {std::nan(""), Transform::Table},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    params::ParameterTable p;
    p.par(31) = c.value;
    p.par(32) = -c.value;  // 32 alone decides the actual pattern's
    EXPECT_EQ(grid_request(p).reference, c.transform);
    // Parameter 31 is fixed at 1 here, so only parameter 32's value can change the actual
    // pattern's transform.
    p.par(32) = c.value;
    p.par(31) = 1;
    EXPECT_EQ(grid_request(p).actual, c.transform);
  }
}

}  // namespace
}  // namespace pattern
