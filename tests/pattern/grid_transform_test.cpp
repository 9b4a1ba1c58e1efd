/*
 * Checks that grid_power, which fills one power per node of a FrequencyGrid, matches the
 * point-by-point exact and table transforms evaluated at each node. The check runs for 300 random
 * aperture samples, both with phases and without.
 */
#include "pattern/grid_transform.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "pattern/transform.h"

namespace pattern {
namespace {

// A faster method may sum in another order; its powers must still agree to
// far below anything the evaluation resolves.
constexpr double kSameSum = 1e-9;

TEST(GridPower, AgreesWithThePointByPointTransforms) {
  SineTable sines;
  SINARRAY(sines);
  // The fixed seed gives the same samples on every run, so a failure repeats.
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> pos(-8.0f, 8.0f), amp(0.0f, 1.0f), ph(0.0f, 6.28f);
  std::vector<float> x, y, a, p;
  for (int k = 0; k < 300; ++k) {
    x.push_back(pos(gen));
    y.push_back(pos(gen));
    a.push_back(amp(gen));
    p.push_back(ph(gen));
  }
  const std::vector<double> us{-0.6, -0.3, 0, 0.3, 0.6}, vs{-0.5, 0.0, 0.5};
  for (Transform tr : {Transform::Exact, Transform::Table}) {
    for (bool phased : {true, false}) {
      SCOPED_TRACE(phased);
      const FrequencyGrid grid{us, vs, 0.05, -0.02, tr};
      const ApertureSampleSet set{x, y, a, p, 300, phased};
      std::vector<double> power(us.size() * vs.size());
      grid_power(grid, set, sines, power);
      // A negative count makes the point transforms ignore phases, which matches a sample set
      // flagged as phaseless.
      const int n = phased ? 300 : -300;
      for (std::size_t j = 0; j < vs.size(); ++j) {
        for (std::size_t i = 0; i < us.size(); ++i) {
          // Each grid node is the listed u and v shifted by the grid's offsets of 0.05 and -0.02.
          const double u = us[i] + 0.05, v = vs[j] - 0.02;
          const FarField f = tr == Transform::Exact ? DFTXYAP(x, y, a, p, n, u, v)
                                                    : DFTXYAPROX(x, y, a, p, n, u, v, sines);
          // Powers are stored row by row with u varying fastest, so node i = 2, j = 1 sits at 5 *
          // 1 + 2 = 7. The absolute 1e-12 covers powers near zero.
          EXPECT_NEAR(power[us.size() * j + i], f.power(), kSameSum * f.power() + 1e-12);
        }
      }
    }
  }
}

}  // namespace
}  // namespace pattern
