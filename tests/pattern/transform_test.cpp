/*
 * Checks the sine table that SINARRAY fills, the phase-to-index rounding of table_index, and two
 * aperture transforms. DFTXYAP computes its sum exactly and DFTXYAPROX reads sines from the table,
 * and both sum amplitude-weighted phasors of the sample points into a FarField. The transforms are
 * compared with each other, with cases known by hand, and with an error bound for table rounding.
 */
#include "pattern/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/numeric.h"
#include "pattern/model.h"

namespace pattern {
namespace {

constexpr double kPi = core::kPi;
// A full turn of phase spans 4892 table steps, so a quarter turn is 1223 steps. Index 4892 is
// phase zero, and the table runs from one turn below zero to one turn above.
constexpr int kTurn = 4892;

SineTable filled_table() {
  SineTable t;
  SINARRAY(t);
  return t;
}

TEST(SineTable, HoldsTheQuarterTurnValuesWithTheirSigns) {
  const SineTable t = filled_table();
  struct Case {
    int k;
    float value;
    bool negative;  // sign bit, which tells -0 from 0
  };
  // Multiples of half a turn past index 0 are expected to hold zero with the sign bit set.
  const Case cases[] = {{0, 0.0f, false},    {1223, 1.0f, false}, {2446, 0.0f, true},
                        {3669, -1.0f, true}, {4892, 0.0f, true},  {6115, 1.0f, false},
                        {9784, 0.0f, true},  {11007, 1.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    EXPECT_EQ(t.t[c.k], c.value);
    EXPECT_EQ(std::signbit(t.t[c.k]), c.negative);
  }
}

TEST(SineTable, EveryEntryIsTheSineOfItsStepToSinglePrecision) {
  const SineTable t = filled_table();
  for (int k = 0; k < SineTable::kSize; ++k) {
    SCOPED_TRACE(k);
    // The 1e-7 tolerance is single-precision rounding of a value no larger than 1.
    ASSERT_NEAR(t.t[k], std::sin(2 * kPi * k / kTurn), 1e-7);
  }
}

TEST(TableIndex, RoundsThePhaseToTheNearestStepOneTurnUp) {
  const double step = kPi / 2 / 1223;
  struct Case {
    const char* what;
    double psi;
    int index;
  };
  // The index is 4892 plus the phase rounded to whole steps, with halves rounding up. For example,
  // pi/2 is 1223 steps above zero and gives 6115. Non-finite phases read as phase 0.
  const Case cases[] = {
      {"zero", 0.0, 4892},
      {"quarter turn", kPi / 2, 6115},
      {"minus half turn", -kPi, 2446},
      {"half a step rounds up", step / 2, 4893},
      {"minus half a step rounds up to zero", -step / 2, 4892},
      {"just under a full turn", 2 * kPi - step / 4, 9784},
      {"just above minus a full turn", -2 * kPi + step / 4, 0},
      {"not a number reads phase 0", std::numeric_limits<double>::quiet_NaN(), 4892},
      {"infinite reads phase 0", std::numeric_limits<double>::infinity(), 4892},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(table_index(c.psi), c.index);
  }
}

TEST(TableIndex, ManyTurnsGiveTheIndexOfTheReducedPhase) {
  for (double turns : {200.3, -200.3, 12345.71, -7.25}) {
    SCOPED_TRACE(turns);
    const double reduced = turns - std::trunc(turns);
    // A tolerance of one index allows the phase reduction of many turns to move the rounding by a
    // step.
    EXPECT_NEAR(table_index(turns * 2 * kPi), table_index(reduced * 2 * kPi), 1);
  }
  // Phases too large to reduce still stay inside the table.
  for (double psi : {1e300, -1e300, 1e20}) {
    // Even phases whose reduction loses all precision must map into the range 0 to 9784.
    const int j = table_index(psi);
    EXPECT_GE(j, 0);
    EXPECT_LE(j, 9784);
  }
}

struct SampleSet {
  std::vector<float> x, y, a, p;
};

// Positions fall within ±16, amplitudes within 0 to 1 and phases within 0 to 6.28. The seed makes
// each set reproducible.
SampleSet random_samples(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> pos(-16.0f, 16.0f), amp(0.0f, 1.0f), ph(0.0f, 6.28f);
  SampleSet s;
  for (int k = 0; k < n; ++k) {
    s.x.push_back(pos(gen));
    s.y.push_back(pos(gen));
    s.a.push_back(amp(gen));
    s.p.push_back(ph(gen));
  }
  return s;
}

TEST(Transforms, ZeroSamplesGiveZeroWithoutReadingTheArrays) {
  const SineTable t = filled_table();
  // A count of zero must not read the arrays, so empty vectors are passed.
  const FarField exact = DFTXYAP({}, {}, {}, {}, 0, 3.0, -2.0);
  const FarField table = DFTXYAPROX({}, {}, {}, {}, 0, 3.0, -2.0, t);
  EXPECT_EQ(exact.re, 0);
  EXPECT_EQ(exact.im, 0);
  EXPECT_EQ(table.re, 0);
  EXPECT_EQ(table.im, 0);
}

TEST(Transforms, ASampleAtTheOriginGivesItsAmplitudeAndPhaseEverywhere) {
  const SineTable t = filled_table();
  const std::vector<float> x{0}, y{0}, a{2.5f}, p{0.7f};
  // This bound is the amplitude 2.5 times pi/kTurn, the largest phase error that rounding to the
  // nearest step can cause.
  const double step_error = 2.5 * kPi / kTurn;  // one table step of phase
  for (auto [u, v] : {std::pair{0.0, 0.0}, {13.0, -4.0}, {-300.0, 1e3}}) {
    SCOPED_TRACE(u);
    const FarField e = DFTXYAP(x, y, a, p, 1, u, v);
    // At the origin the position phase u·x + v·y is zero, so every u and v gives A·e^{ip}.
    EXPECT_NEAR(e.re, 2.5 * std::cos(double{0.7f}), 1e-12);
    EXPECT_NEAR(e.im, 2.5 * std::sin(double{0.7f}), 1e-12);
    const FarField tb = DFTXYAPROX(x, y, a, p, 1, u, v, t);
    EXPECT_NEAR(tb.re, e.re, step_error);
    EXPECT_NEAR(tb.im, e.im, step_error);
    for (const FarField& f :
         {DFTXYAP(x, y, a, {}, -1, u, v), DFTXYAPROX(x, y, a, {}, -1, u, v, t)}) {
      EXPECT_NEAR(f.re, 2.5, 1e-7);
      EXPECT_NEAR(f.im, 0, 1e-7);
    }
  }
}

TEST(Transforms, TheTableReadsSineAndCosineOfAQuarterTurn) {
  const SineTable t = filled_table();
  // psi = u x = pi/2: the imaginary part falls by A, the real part stays.
  const std::vector<float> x{1}, y{0}, a{3};
  const FarField f = DFTXYAPROX(x, y, a, {}, -1, kPi / 2, 0, t);
  // Exact equality holds because the quarter-turn entries are stored as exactly 1 and 0.
  EXPECT_EQ(f.im, -3);
  EXPECT_EQ(f.re, 0);
}

TEST(Transforms, PhaselessPatternsArePointSymmetric) {
  const SineTable t = filled_table();
  const SampleSet s = random_samples(200, 7);
  const double sum_a = 100;  // amplitudes average 0.5
  // Each of the two table sums may err by sum_a times the per-term bound, hence the factor of two.
  const double table_error = 2 * sum_a * (kPi / kTurn + 1e-7);
  for (auto [u, v] : {std::pair{0.3, 0.1}, {-2.0, 5.0}, {17.0, 0.0}}) {
    SCOPED_TRACE(u);
    const FarField e1 = DFTXYAP(s.x, s.y, s.a, {}, -200, u, v);
    const FarField e2 = DFTXYAP(s.x, s.y, s.a, {}, -200, -u, -v);
    EXPECT_NEAR(e1.re, e2.re, 1e-9);
    // Without phases, negating u and v conjugates the sum: the real parts agree and the imaginary
    // parts change sign.
    EXPECT_NEAR(e1.im, -e2.im, 1e-9);
    const FarField t1 = DFTXYAPROX(s.x, s.y, s.a, {}, -200, u, v, t);
    const FarField t2 = DFTXYAPROX(s.x, s.y, s.a, {}, -200, -u, -v, t);
    EXPECT_NEAR(t1.re, t2.re, table_error);
    EXPECT_NEAR(t1.im, -t2.im, table_error);
  }
}

TEST(Transforms, TheTableAgreesWithTheExactSumWithinOneHalfStepPerTerm) {
  const SineTable t = filled_table();
  const SampleSet s = random_samples(1000, 11);
  double sum_a = 0;
  for (float a : s.a) sum_a += a;
  // Each term: phase off by at most half a step, sine stored in single precision.
  const double bound = sum_a * (kPi / kTurn + 1e-7);
  for (int n : {1000, -1000}) {
    // Large u and v drive the phases through many turns and so exercise table_index's reduction.
    for (auto [u, v] : {std::pair{0.0, 0.0}, {1.3, -0.4}, {-25.0, 31.0}, {400.0, 250.0}}) {
      SCOPED_TRACE(n);
      SCOPED_TRACE(u);
      const FarField e = DFTXYAP(s.x, s.y, s.a, s.p, n, u, v);
      const FarField tb = DFTXYAPROX(s.x, s.y, s.a, s.p, n, u, v, t);
      // The whole complex error is bounded, measured as the distance between the two results.
      EXPECT_LE(std::hypot(tb.re - e.re, tb.im - e.im), bound);
    }
  }
}

TEST(Transforms, TheTableTransformGivesZeroBeforeTheTableIsFilled) {
  const SineTable empty;
  const std::vector<float> x{0.5f}, y{0.2f}, a{1}, p{0.3f};
  // A default-constructed table holds no sines yet, so every lookup reads zero and the sum stays
  // zero.
  const FarField f = DFTXYAPROX(x, y, a, p, 1, 2.0, 3.0, empty);
  EXPECT_EQ(f.re, 0);
  EXPECT_EQ(f.im, 0);
}

}  // namespace
}  // namespace pattern
