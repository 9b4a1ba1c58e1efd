/*
 * Checks three peak helpers. FINDMAX gives the vertex abscissa of the parabola through three
 * points given in any order, and FINDMAXE gives the extreme value from three equally spaced
 * samples. FITPARAB gives a least-squares parabola with its residual spread and curvature error.
 * It drops to a straight line when the curvature is insignificant and returns nothing for fewer
 * than three points.
 */
#include "pattern/peak.h"

#include <gtest/gtest.h>

#include <vector>

namespace pattern {
namespace {

TEST(FindMax, GivesTheVertexWhateverTheOrderOfThePoints) {
  struct Case {
    const char* what;
    double x1, y1, x2, y2, x3, y3;
    double vertex;
  };
  // For the points (0,0), (1,3) and (2,5), the parabola is y = -0.5x² + 3.5x, whose vertex at 3.5
  // lies beyond the points.
  const Case cases[] = {
      {"symmetric about zero", -1, 0, 0, 1, 1, 0, 0},
      {"middle point given first", 1, 2, 2, 1, 0, 1, 1},
      {"middle point given last", 0, 1, 2, 1, 1, 2, 1},
      {"vertex outside the points", 0, 0, 1, 3, 2, 5, 3.5},
      {"unequal spacing", -2, -4, 1, -1, 3, -9, 0},  // y = -x^2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(FINDMAX(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3), c.vertex);
  }
}

TEST(FindMaxE, GivesTheExtremeValueOfEquallySpacedSamples) {
  struct Case {
    double a, b, c, extreme;
  };
  // With samples at -1, 0 and 1, y = b + px + qx² where p = (c - a)/2 and q = (a + c)/2 - b. Its
  // extreme is b - p²/4q, so 0, 1, 0.5 gives 1 + 0.25/12 and 4, 1, 0 gives 0.
  const Case cases[] = {{0.5, 1, 0.5, 1}, {0, 1, 0.5, 1 + 0.25 / 12}, {4, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    EXPECT_DOUBLE_EQ(FINDMAXE(c.a, c.b, c.c), c.extreme);
  }
}

TEST(FitParab, RecoversAParabolaExactly) {
  const std::vector<double> x{-1, 0.5, 2, 3, 4.5, 7};
  std::vector<double> y;
  // These samples come from y = 3 - 2x + 0.25x² with no noise, so both spreads should be zero.
  for (double v : x) y.push_back(3 - 2 * v + 0.25 * v * v);
  const auto fit = FITPARAB(x, y, 6);
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->a, 3, 1e-9);
  EXPECT_NEAR(fit->b, -2, 1e-9);
  EXPECT_NEAR(fit->c, 0.25, 1e-10);
  EXPECT_NEAR(fit->sigma, 0, 1e-6);
  EXPECT_NEAR(fit->sigma_c, 0, 1e-6);
}

TEST(FitParab, ThreePointsGiveTheParabolaThroughThem) {
  // The parabola through (0,1), (1,2) and (2,1) is 1 + 2x - x². Three points leave no residual, so
  // sigma is exactly zero.
  const std::vector<double> x{0, 1, 2}, y{1, 2, 1};
  const auto fit = FITPARAB(x, y, 3);
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->a, 1, 1e-12);
  EXPECT_NEAR(fit->b, 2, 1e-12);
  EXPECT_NEAR(fit->c, -1, 1e-12);
  EXPECT_EQ(fit->sigma, 0);
  EXPECT_EQ(fit->sigma_c, 0);
}

TEST(FitParab, PointsOnALineKeepTheQuadraticFitWithNoCurvature) {
  const std::vector<double> x{0, 1, 2, 3, 4, 5}, y{1, 3, 5, 7, 9, 11};
  const auto fit = FITPARAB(x, y, 6);
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->a, 1, 1e-9);
  EXPECT_NEAR(fit->b, 2, 1e-9);
  EXPECT_NEAR(fit->c, 0, 1e-10);
  EXPECT_NEAR(fit->sigma_c, 0, 1e-6);
}

TEST(FitParab, InsignificantCurvatureFallsBackToAStraightLine) {
  // A line with alternating noise: the fitted curvature is far below three
  // standard errors.
  const std::vector<double> x{0, 1, 2, 3, 4, 5}, y{1.1, 1.9, 3.1, 3.9, 5.1, 5.9};
  const auto fit = FITPARAB(x, y, 6);
  ASSERT_TRUE(fit);
  // On the fallback, the curvature and its error are set to exactly zero.
  EXPECT_EQ(fit->c, 0);
  EXPECT_EQ(fit->sigma_c, 0);
  // Least-squares line through the points, by hand: b = 17.2/17.5, a = 3.5 - 2.5 b.
  EXPECT_NEAR(fit->b, 17.2 / 17.5, 1e-12);
  EXPECT_NEAR(fit->a, 3.5 - 2.5 * 17.2 / 17.5, 1e-12);
  EXPECT_GT(fit->sigma, 0);
}

TEST(FitParab, FewerThanThreePointsFitNothing) {
  const std::vector<double> x{0, 1}, y{1, 2};
  EXPECT_FALSE(FITPARAB(x, y, 2));
  // An empty input also yields no fit.
  EXPECT_FALSE(FITPARAB({}, {}, 0));
}

}  // namespace
}  // namespace pattern
