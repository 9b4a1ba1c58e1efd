/*
 * Tests GEOMETRY, which takes the design inputs D, X_min, f, X_smax, h2 and pivot from parameters
 * 0 to 4 and 44 and writes derived parameters back into the same table. It returns nullopt on
 * success and a core::Refusal on failure. The tests compare results with two worked designs, check
 * closed-form identities of the symmetric dish, and check how the pivot setting chooses the
 * rotation centre. They also check that a refused design leaves every table value untouched, and
 * that recompute_aperture_height sets parameter 42 or leaves it alone.
 */
#include "geometry/geometry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "support/parameter_settings.h"
#include "support/refusal_printer.h"

namespace {

using geometry::GEOMETRY;
using params::ParameterTable;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr double kThreeDecimals = 5e-4;  // the worked examples are rounded to 0.001
constexpr double kRounding = 1e-9;       // identities that hold up to double rounding

// Fields in the order that table_of writes them: parameters 0, 1, 2, 3, 4 and 44.
struct Design {
  double D, x_min, f, xs_max, h2, pivot;
};

ParameterTable table_of(const Design& d) {
  ParameterTable p;
  p.par(0) = d.D;
  p.par(1) = d.x_min;
  p.par(2) = d.f;
  p.par(3) = d.xs_max;
  p.par(4) = d.h2;
  p.par(44) = d.pivot;
  return p;
}

// X_min = -D/2 centres the 32 m aperture on the axis, and h2 is 0; pivot 1 selects the vertex.
constexpr Design kSymmetric{32, -16, 11.2, 1.6, 0, 1};
// An offset dish whose aperture runs from X_min 0.5 to 12.5 m, with the secondary focus raised by
// 0.3.
constexpr Design kOffset{12, 0.5, 4.8, 0.9, 0.3, 1};

struct WorkedExample {
  const char* name;
  Design design;
  struct Figure {
    params::ParamNo number;
    double value;  // to three decimals
  };
  std::vector<Figure> expected;
};

TEST(Geometry, ReproducesTheWorkedSymmetricAndOffsetDesigns) {
  // Each figure is a parameter number with its worked value to three decimals; only these
  // parameters are checked.
  const WorkedExample examples[] = {
      {"symmetric",
       kSymmetric,
       {{110, 4.540},
        {111, 5.6},
        {100, 1.060},
        {101, 10.140},
        {104, 9.564},
        {103, 107.112},
        {112, 3.279},
        {113, 1.234},
        {114, 0.995},
        {74, 71.075},
        {94, 8.543},
        {83, 0.512},
        {63, 5.714}}},
      {"offset", kOffset, {{61, 0.192},  {62, 14.492},  {63, 1.553},   {64, 4.048},  {70, 98.989},
                           {71, 85.066}, {72, 68.203},  {73, 5.963},   {80, 0.809},  {81, 0.808},
                           {82, 1.024},  {83, 0.093},   {84, 0.032},   {90, 10.319}, {91, 5.591},
                           {100, 0.303}, {103, 66.426}, {104, 13.839}, {110, 1.947}, {114, 0.991},
                           {50, 0.425},  {51, -0.170}}},
  };
  for (const WorkedExample& example : examples) {
    SCOPED_TRACE(example.name);
    ParameterTable p = table_of(example.design);
    // ASSERT skips the figure checks for an example that GEOMETRY refuses, since its table would
    // hold no derived values.
    ASSERT_EQ(GEOMETRY(p), std::nullopt);
    for (const auto& [number, value] : example.expected) {
      // number() gives the plain integer, so a failure names the parameter.
      SCOPED_TRACE(number.number());
      EXPECT_NEAR(p.par(number), value, kThreeDecimals);
    }
  }
}

TEST(Geometry, SymmetricDishHasItsClosedFormProperties) {
  ParameterTable p = table_of(kSymmetric);
  ASSERT_EQ(GEOMETRY(p), std::nullopt);
  const double D = 32, f = 11.2, xs = 1.6;
  // Parameter 63 should be D^2/(16 f) = 1024/179.2, about 5.714, the same as the worked figure.
  EXPECT_NEAR(p.par(62), D, kRounding);
  EXPECT_NEAR(p.par(63), D * D / (16 * f), kRounding);
  EXPECT_NEAR(p.par(64), D / 2, kRounding);
  EXPECT_NEAR(p.par(61), p.par(60), kRounding);
  EXPECT_NEAR(p.par(72), 0, kRounding);
  EXPECT_NEAR(p.par(73), -p.par(74), kRounding);
  EXPECT_NEAR(p.par(71), p.par(70), kRounding);
  // Parameters 80, 81 and 82 all equal the full subreflector width 2 X_smax = 3.2 for a symmetric
  // dish.
  for (params::ParamNo n : std::array<params::ParamNo, 3>{80, 81, 82}) {
    EXPECT_NEAR(p.par(n), 2 * xs, kRounding) << n.number();
  }
  EXPECT_NEAR(p.par(84), -xs, kRounding);
  EXPECT_NEAR(p.par(91), 0, kRounding);
  EXPECT_NEAR(p.par(93), -p.par(94), kRounding);
  // Parameter 102 is twice c; with c = 5.6 it comes to 11.2.
  EXPECT_NEAR(p.par(102), 2 * p.par(111), kRounding);
  // On the hyperboloid z = -c + a sqrt(1 + rho^2/b^2) (from the prime focus); the
  // depth is the height of the rim, at rho = X_smax, above the vertex.
  const double a = p.par(110), b = p.par(112);
  // With a = 4.540, b = 3.279 and X_smax = 1.6 this gives 4.54 * (sqrt(1.238) - 1), about 0.512,
  // the worked figure for parameter 83.
  EXPECT_NEAR(p.par(83), a * (std::sqrt(1 + xs * xs / (b * b)) - 1), kRounding);
  // Pivot 1 puts the rotation centre on the axis at height -c + a, that is -1.06.
  EXPECT_NEAR(p.par(50), 0, kRounding);
  EXPECT_NEAR(p.par(51), -p.par(100), kRounding);
}

// The pivot value is truncated toward zero: 1 picks the vertex, while 0, 0.9 and -0.5 all become 0
// and pick the prime focus, giving zero coordinates.
TEST(Geometry, PivotChoosesTheRotationCentreByTruncation) {
  struct Case {
    double pivot;
    bool at_focus;
  };
  const Case cases[] = {{1, false}, {0, true}, {0.9, true}, {-0.5, true}};
  ParameterTable vertex = table_of(kOffset);
  ASSERT_EQ(GEOMETRY(vertex), std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pivot);
    ParameterTable p = table_of(kOffset);
    p.par(44) = c.pivot;
    // Stale values in parameters 50 and 51 show that GEOMETRY overwrites both for pivots 0 and 1.
    p.par(50) = 7;
    p.par(51) = 8;
    ASSERT_EQ(GEOMETRY(p), std::nullopt);
    EXPECT_DOUBLE_EQ(p.par(50), c.at_focus ? 0 : vertex.par(50));
    EXPECT_DOUBLE_EQ(p.par(51), c.at_focus ? 0 : vertex.par(51));
  }
  // The vertex pivot is the point where the central ray meets the subreflector.
  const double a = vertex.par(110), c = vertex.par(111);
  // Converts the central-ray angle from degrees to radians.
  const double theta_0 = vertex.par(72) * 3.1415926535898 / 180;
  // Focal-polar form of the hyperbola: the distance from the focus along angle theta_0 is (c^2 -
  // a^2) / (a + c cos theta_0).
  const double r_0 = (c * c - a * a) / (a + c * std::cos(theta_0));
  EXPECT_NEAR(vertex.par(50), r_0 * std::sin(theta_0), kRounding);
  EXPECT_NEAR(vertex.par(51), -r_0 * std::cos(theta_0), kRounding);

  ParameterTable user = table_of(kOffset);
  // A pivot of -1 makes GEOMETRY keep the user's values in parameters 50 and 51 exactly.
  user.par(44) = -1;
  user.par(50) = 7;
  user.par(51) = 8;
  ASSERT_EQ(GEOMETRY(user), std::nullopt);
  EXPECT_EQ(user.par(50), 7);
  EXPECT_EQ(user.par(51), 8);
}

TEST(Geometry, OffsetDishClearOfTheSubreflectorTakesTheLowerRimForTheTaper) {
  // X_min = 1.5 gives an upper rim at 13.5, and the lower rim lies clear of the subreflector.
  ParameterTable p = table_of({12, 1.5, 4.8, 0.9, 0.3, 1});
  ASSERT_EQ(GEOMETRY(p), std::nullopt);
  const double F = p.par(103), x_max = 13.5, x_min = 1.5;
  // Parameter 114 must be the ratio (1 + (x_min/2F)^2) / (1 + (x_max/2F)^2) of the lower-rim to
  // the upper-rim factor.
  const double ratio = (1 + std::pow(x_min / (2 * F), 2)) / (1 + std::pow(x_max / (2 * F), 2));
  EXPECT_NEAR(p.par(114), ratio, kRounding);
}

TEST(Geometry, NearlyFlatSubreflectorTakesItsSizeFromTheWidestRimPoints) {
  // Secondary focus placed so that the upper subreflector rim point is as far
  // from both foci: a = 0 up to rounding, a plane subreflector.
  const double D = 12, x_min = 0.5, f = 4.8, xs = 0.9, x_max = x_min + D;
  // r_hi and cos_hi give the distance and direction from the prime focus to the upper subreflector
  // rim point, at rim height X_max = 12.5.
  const double r_hi = xs * (f / x_max + x_max / (4 * f));
  const double cos_hi = std::cos(2 * std::atan(x_max / (2 * f)));
  // Choosing h2 = f - 2 r_hi cos_hi makes that rim point equidistant from both foci.
  ParameterTable p = table_of({D, x_min, f, xs, f - 2 * r_hi * cos_hi, 1});
  ASSERT_EQ(GEOMETRY(p), std::nullopt);
  ASSERT_LT(std::abs(p.par(110)), 1e-10);
  EXPECT_EQ(p.par(80), p.par(81));
  // The exact equality expects the division by a to use 1e-10 in place of the near-zero a.
  EXPECT_EQ(p.par(113), p.par(111) / 1e-10);
  // As a goes to zero, parameter 104 approaches 1.
  EXPECT_NEAR(p.par(104), 1, 1e-9);
}

TEST(Geometry, RefusesDesignsItCannotRealiseAndLeavesTheTableAlone) {
  const struct {
    const char* what;
    Design design;
  } cases[] = {
      {"zero diameter", {0, -16, 11.2, 1.6, 0, 1}},
      {"negative diameter", {-32, -16, 11.2, 1.6, 0, 1}},
      {"zero focal length", {32, -16, 0, 1.6, 0, 1}},
      {"negative focal length", {32, -16, -11.2, 1.6, 0, 1}},
      {"upper rim on the axis", {32, -32, 11.2, 1.6, 0, 1}},
      {"no subreflector, secondary focus at the vertex", {32, -16, 11.2, 0, 0, 1}},
      {"no subreflector, secondary focus above the prime focus", {32, -16, 11.2, 0, 20, 1}},
      {"coincident foci", {32, -16, 11.2, 1.6, 11.2, 1}},
      {"subreflector rim beyond the dish rim", {80, 10, 63, 100, 0, 1}},
      {"subreflector rim as far out as the dish rim", {32, -16, 11.2, 16, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ParameterTable p = table_of(c.design);
    // Parameters from 30 upward get distinct stale values, so any write by a refused call shows up
    // in the comparison below.
    for (int i = 30; i < params::kParameterCount; ++i) p[i] = 0.25 * i;  // a previous evaluation
    const ParameterTable before = p;
    const std::optional<core::Refusal> refusal = GEOMETRY(p);
    ASSERT_TRUE(refusal);
    EXPECT_THAT(refusal->line,
                StartsWith("  Design cannot be realised: check parameters 00 to 04 ("));
    EXPECT_EQ(p.values(), before.values());
  }
}

TEST(Geometry, NamesTheReasonOfARefusal) {
  ParameterTable p = table_of({32, -16, 11.2, 0, 20, 1});
  // value_or supplies an empty Refusal if the design is wrongly accepted, so the matcher fails
  // instead of throwing std::bad_optional_access.
  EXPECT_THAT(GEOMETRY(p).value_or(core::Refusal{}).line, HasSubstr("(zero magnification)"));
  p = table_of({0, -16, 11.2, 1.6, 0, 1});
  EXPECT_THAT(GEOMETRY(p).value_or(core::Refusal{}).line, HasSubstr("(D and f must be positive)"));
}

TEST(ApertureHeight, IsTheMeanDishHeightAtTheNearRimAndTheCentreOrLeftAlone) {
  ParameterTable p = table_of({80, 10, 63, 10, 0, 1});
  p.par(42) = 5;
  ASSERT_TRUE(geometry::recompute_aperture_height(p));
  // For D 80, X_min 10 and f 63 the two dish points are 10 and 50 m off the axis: 2600/504 - 63,
  // about -57.841.
  EXPECT_DOUBLE_EQ(p.par(42), (10.0 * 10.0 + 50.0 * 50.0) / (8 * 63.0) - 63.0);  // about -57.841

  p.par(2) = 0;  // no focal length: no finite height
  p.par(42) = 5;
  // With f = 0 the call must return false and leave the old 5 in parameter 42.
  EXPECT_FALSE(geometry::recompute_aperture_height(p));
  EXPECT_EQ(p.par(42), 5);
}

}  // namespace
