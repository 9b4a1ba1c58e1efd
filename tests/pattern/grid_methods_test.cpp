// The fast grid methods against the point-by-point transforms: the separable
// exact transform, the vectorised table transform, their vector kernels on
// every instruction set this processor runs, and their threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/numeric.h"
#include "format/format.h"
#include "geometry/geometry.h"
#include "params/table_display.h"
#include "pattern/grid_kernels.h"
#include "pattern/grid_transform.h"
#include "pattern/model.h"
#include "pattern/rtpattern.h"
#include "pattern/transform.h"
#include "rays/feed_array.h"
#include "rays/worker_pool.h"
#include "support/evaluate_model.h"

namespace pattern {
namespace {

using kernels::Isa;

// What the separable form and the vector sums may change: rounding of the
// order of summation and of the factor recurrences, far below this.
constexpr double kOfPeak = 1e-12;

// Every level this processor runs, the baseline first.
std::vector<Isa> supported_isas() {
  std::vector<Isa> isas;
  for (Isa isa : kernels::kEveryIsa) {
    if (kernels::supported(isa)) isas.push_back(isa);
  }
  return isas;
}

// An aperture-like sample set: a disc of radius 40 m with a tapered
// amplitude, a few spilled (zero) samples and phases over several turns.
struct Samples {
  explicit Samples(int n, unsigned seed = 7) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    while (static_cast<int>(x.size()) < n) {
      const float px = 80 * unit(gen) - 40;
      const float py = 80 * unit(gen) - 40;
      if (px * px + py * py > 1600) continue;
      x.push_back(px);
      y.push_back(py);
      amp.push_back(x.size() % 17 == 0 ? 0.0f : 1 - (px * px + py * py) / 3200);
      phase.push_back(20 * unit(gen) - 10);
    }
  }
  ApertureSampleSet set(bool phased) const {
    return {x, y, amp, phase, static_cast<int>(x.size()), phased};
  }
  std::vector<float> x, y, amp, phase;
};

// n frequencies step apart, centred on 0 (as the pattern grid lays them).
std::vector<double> axis(int n, double step) {
  std::vector<double> f;
  for (int i = 0; i < n; ++i) f.push_back(step * (i - (n - 1) / 2));
  return f;
}

std::vector<double> powers(const FrequencyGrid& g, const ApertureSampleSet& s, GridWorkspace& ws,
                           const SineTable& sines) {
  std::vector<double> p(g.u.size() * g.v.size(), -1.0);
  grid_power(g, s, sines, ws, p);
  return p;
}

// Largest difference between two grids of powers, relative to the peak.
double worst_of_peak(const std::vector<double>& got, const std::vector<double>& want) {
  const double peak = *std::max_element(want.begin(), want.end());
  double worst = 0;
  for (std::size_t k = 0; k < want.size(); ++k) {
    worst = std::max(worst, std::abs(got[k] - want[k]) / peak);
  }
  return worst;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}

class GridMethods : public ::testing::Test {
 protected:
  GridMethods() { SINARRAY(sines); }

  // The fast methods on every instruction set this processor runs, the
  // baseline included, and one and two threads, against point by point.
  // Every instruction set gives the same bits.
  void expect_agreement(const FrequencyGrid& g, const ApertureSampleSet& s) {
    GridWorkspace ws;
    ws.use_point_by_point(true);
    const std::vector<double> want = powers(g, s, ws, sines);
    ws.use_point_by_point(false);
    std::optional<std::vector<double>> first_bits;
    for (Isa isa : supported_isas()) {
      SCOPED_TRACE(kernels::name(isa));
      ASSERT_EQ(ws.use_isa(isa), isa);
      ws.set_threads(1);
      const std::vector<double> one = powers(g, s, ws, sines);
      EXPECT_LT(worst_of_peak(one, want), kOfPeak);
      ws.set_threads(2);
      EXPECT_EQ(powers(g, s, ws, sines), one) << "two threads changed the sums";
      if (!first_bits) first_bits = one;
      EXPECT_TRUE(same_bits(one, *first_bits)) << "the instruction set changed the sums";
    }
  }

  SineTable sines;
};

TEST_F(GridMethods, TheSeparableExactTransformAgreesWithThePointByPointSums) {
  const Samples samples(700);
  struct Case {
    const char* what;
    int nu, nv;
    double step, u_shift, v_shift;
  };
  // Grids of anchor spacings and panels, the fine v-scan's single column,
  // and beam centres far off the axis.
  const Case cases[] = {
      {"defaults", 25, 25, 0.0157, 0.12, -0.05},
      {"largest", 141, 141, 0.0056, 0.3, 0.2},
      {"wider than a panel", 301, 7, 0.004, -0.7, 0.0},
      {"taller than a panel", 17, 300, 0.004, 0.0, 0.6},
      {"fine v-scan", 1, 25, 0.0157, 2.5, -3.1},
      {"three columns", 3, 40, 0.01, 0, 0},
      {"a single row", 60, 1, 0.01, 0.1, 0.1},
      {"two points", 2, 1, 0.01, 0.1, 0.1},
      {"padded otherwise by the widest tile", 9, 7, 0.02, 0.1, -0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> u = axis(c.nu, c.step), v = axis(c.nv, c.step);
    for (bool phased : {true, false}) {
      SCOPED_TRACE(phased ? "with phase" : "phaseless");
      expect_agreement({u, v, phased ? c.u_shift : 0, phased ? c.v_shift : 0, Transform::Exact},
                       samples.set(phased));
    }
  }
}

TEST_F(GridMethods, AnUnevenAxisIsSummedExactlyAtEveryPoint) {
  const Samples samples(300);
  std::vector<double> u = axis(40, 0.01);
  u[17] += 0.003;
  const std::vector<double> v = {-0.3, -0.1, 0.0, 0.05, 0.4};
  expect_agreement({u, v, 0.05, 0.0, Transform::Exact}, samples.set(true));
}

TEST_F(GridMethods, TheVectorTableTransformRoundsEveryPhaseAsThePointByPointOne) {
  Samples samples(900);
  // Phases of many turns, beyond 2^51 turns, infinite and not a number take
  // the rounding's other paths (the last two read the entry of phase 0).
  samples.phase[3] = 1e6f;
  samples.phase[400] = 3e18f;
  samples.phase[401] = -std::numeric_limits<float>::infinity();
  samples.phase[700] = std::numeric_limits<float>::quiet_NaN();
  const std::vector<double> u = axis(15, 0.02), v = axis(15, 0.02);
  for (bool phased : {true, false}) {
    SCOPED_TRACE(phased);
    expect_agreement({u, v, 1.7, -0.4, Transform::Table}, samples.set(phased));
  }
}

TEST_F(GridMethods, NoSamplesGiveZeroPowerEverywhere) {
  const Samples samples(10);
  ApertureSampleSet none = samples.set(true);
  none.count = 0;
  const std::vector<double> u = axis(30, 0.01);
  GridWorkspace ws;
  for (Transform t : {Transform::Exact, Transform::Table}) {
    const std::vector<double> p = powers({u, u, 0.1, 0.1, t}, none, ws, sines);
    EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](double v) { return v == 0; }));
  }
}

// The grids and rays of whole evaluations: the built-in defaults, the
// largest grid (with fewer rays, so that the point-by-point sums stay
// quick), the optimisation settings on the table transform and a feed array.
TEST_F(GridMethods, EvaluationGridsAgreeWithThePointByPointSums) {
  struct Case {
    const char* what;
    double rays, nu, nv, extent;
  };
  const Case cases[] = {{"defaults", 20, 24, 24, 2.5},
                        {"largest grid", 10, 140, 140, 2.5},
                        {"optimisation", 45, -14, -14, 1.2},
                        {"feed array 5 x 5", 20.05, 24, 24, 2.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model m;
    params::load_defaults(m.params);
    geometry::recompute_aperture_height(m.params);
    m.params.par(20) = 0.03;  // a feed offset moves the beam off the axis
    m.params.par(30) = c.rays;
    m.params.par(31) = c.nu;
    m.params.par(32) = c.nv;
    m.params.par(33) = m.params.par(34) = c.extent;
    rays::example_array(m.feeds, 5, 5, m.params.par(40));
    std::vector<std::string> notes;
    const auto r = testsupport::evaluate_model(m, notes);
    ASSERT_TRUE(r);
    const double to_rad = 2 * core::kPi / m.params.par(0);
    const int nu = static_cast<int>(std::abs(c.nu)), nv = static_cast<int>(std::abs(c.nv));
    const std::vector<double> u = axis(nu + 1, 2 * c.extent * to_rad / nu);
    const std::vector<double> v = axis(nv + 1, 2 * c.extent * to_rad / nv);
    const Transform t = c.nv > 0 ? Transform::Exact : Transform::Table;
    const auto& a = m.tables.aperture;
    expect_agreement({u, v, r->u_c * to_rad, r->v_c * to_rad, t},
                     {a.x, a.y, a.amp, a.phase, r->ray_count, true});
    expect_agreement({u, v, 0, 0, t}, {a.grid_x, a.grid_y, a.ref_amp, {}, r->ray_count, false});
  }
}

// A level this processor does not run would stop the program on an illegal
// instruction: a request above the machine takes the widest level below it.
TEST(InstructionSets, ARequestIsCappedAtWhatThisProcessorRuns) {
  GridWorkspace ws;
  EXPECT_EQ(ws.isa(), kernels::widest_supported());
  EXPECT_TRUE(kernels::supported(Isa::Baseline));
  for (Isa wanted : kernels::kEveryIsa) {
    SCOPED_TRACE(kernels::name(wanted));
    const Isa got = ws.use_isa(wanted);
    EXPECT_EQ(ws.isa(), got);
    EXPECT_TRUE(kernels::supported(got));
    EXPECT_LE(got, wanted);
    if (kernels::supported(wanted)) {
      EXPECT_EQ(got, wanted);
    }
  }
}

TEST(SinCos, MatchesTheMathsLibraryToTheLastPlace) {
  std::vector<double> angles = {0.0,       -0.0,      core::kPi / 4, -core::kPi / 4, core::kPi / 2,
                                3.0,       -3.0,      100.0,         -1e5,           1e6,
                                1048575.0, 1048577.0, 1e15,          -1e300};
  std::mt19937_64 gen(11);
  for (double range : {1.0, 30.0, 5000.0}) {
    std::uniform_real_distribution<double> d(-range, range);
    for (int i = 0; i < 2000; ++i) angles.push_back(d(gen));
  }
  const int n = static_cast<int>(angles.size());
  for (Isa isa : supported_isas()) {
    SCOPED_TRACE(kernels::name(isa));
    std::vector<double> s(angles.size()), c(angles.size());
    kernels::sin_cos(isa, angles.data(), n, s.data(), c.data());
    for (int k = 0; k < n; ++k) {
      ASSERT_NEAR(s[k], std::sin(angles[k]), 2.3e-16) << angles[k];
      ASSERT_NEAR(c[k], std::cos(angles[k]), 2.3e-16) << angles[k];
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double odd[] = {nan, std::numeric_limits<double>::infinity()};
    kernels::sin_cos(isa, odd, 2, s.data(), c.data());
    EXPECT_TRUE(std::isnan(s[0]) && std::isnan(c[0]) && std::isnan(s[1]) && std::isnan(c[1]));
  }
}

TEST(WorkerPool, SharesAJobsPiecesOutOnceEachAndSurvivesAChangeOfThreads) {
  rays::WorkerPool pool(3);
  for (int threads : {3, 1, 2}) {
    pool.set_threads(threads);
    for (int job = 0; job < 50; ++job) {
      std::vector<std::atomic<int>> done(64);
      std::vector<std::atomic<int>> shares(4);
      std::atomic<int> next{0};
      auto work = [&](int share) {
        ++shares[static_cast<std::size_t>(share)];
        for (int piece = next++; piece < 64; piece = next++)
          ++done[static_cast<std::size_t>(piece)];
      };
      pool.run(4, work);
      for (const auto& d : done) ASSERT_EQ(d, 1);
      EXPECT_EQ(shares[0], 1);
      for (int s = 1; s < 4; ++s)
        ASSERT_LE(shares[static_cast<std::size_t>(s)], s < threads ? 1 : 0);
    }
  }
}

}  // namespace
}  // namespace pattern
