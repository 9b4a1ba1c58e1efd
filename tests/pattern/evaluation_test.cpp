/*
 * Tests the pattern evaluation of the symmetric design from start to finish. Each test edits
 * parameters of the fixture's Model and calls evaluate(). It then checks the optional result, the
 * output parameters and the columns of the pattern table. The fixture constructor loads the design
 * and a small grid before each test. A refusal is recognised by three things: an empty result, one
 * console line naming the cause, and unchanged parameters from number 60 on. The last test calls
 * beam_figures directly on an all-zero pattern, through an EvaluationContext built from a Model's
 * parameters, tables and workspace.
 */
#include "pattern/evaluation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "format/format.h"
#include "params/table_display.h"
#include "pattern/beam_figures.h"
#include "pattern/evaluation_state.h"
#include "pattern/model.h"
#include "pattern/rtpattern.h"
#include "pattern/transform.h"
#include "support/designs.h"
#include "support/evaluate_model.h"
#include "support/parameter_settings.h"

namespace pattern {
namespace {

using ::testing::HasSubstr;

// Powers are stored in single precision, so ratios of them carry about 1e-7.
constexpr double kRoundingPercent = 1e-4;
// Linear interpolation between grid steps of 0.25 lambda/D across the main lobe.
constexpr double kWidthAgreement = 0.03;

// The symmetric, unperturbed antenna: D = 32, X_min = -16, f = 11.2,
// Xs_max = 1.6, h2 = 0, defaults otherwise, on a small grid.
class Evaluation : public ::testing::Test {
 protected:
  // Every test starts from a 13 x 13 grid. Parameters 31 and 32 give Nu = Nv = 12, and parameters
  // 33 and 34 give an extent of 1.5 on each side.
  Evaluation() {
    auto& p = m.params;
    testsupport::load_symmetric_design(p);
    p.par(30) = 10;
    p.par(31) = 12;
    p.par(32) = 12;
    p.par(33) = 1.5;
    p.par(34) = 1.5;
  }

  // An empty optional means the evaluation was refused. Console output is appended to
  // console.lines, which this call does not clear, so tests that count lines clear it first.
  std::optional<EvaluationResult> evaluate() {
    return testsupport::evaluate_model(m, console.lines);
  }
  double par(params::ParamNo n) const { return m.params.par(n); }
  // Computes (|Nu| + 1)(|Nv| + 1). The sign is dropped and any fraction truncated, so 12 and 12
  // give 169, 12.7 counts as 12, and -12 gives the same count as 12.
  int count() const {
    const int nu = static_cast<int>(std::abs(par(31))), nv = static_cast<int>(std::abs(par(32)));
    return (nu + 1) * (nv + 1);
  }
  // Only the first count() rows of the six columns are checked; rows past the grid may hold
  // anything.
  bool finite_results() const {
    for (double v : m.params.values()) {
      if (!std::isfinite(v)) return false;
    }
    const PatternTable& t = m.tables.pattern;
    for (int k = 0; k < count(); ++k) {
      for (const auto* col : {&t.u, &t.v, &t.pow, &t.noph, &t.ref, &t.res}) {
        if (!std::isfinite((*col)[k])) return false;
      }
    }
    return true;
  }

  Model m;
  format::RecordBuffer console;
};

// Both signs of parameter 43 must put the peak at the grid centre. Every residuum must lie within
// 1e-6 of the peak power, and nothing may reach the console.
TEST_F(Evaluation, ASymmetricUnperturbedAntennaHasNoLossesDeviationOrResidua) {
  for (double reference : {2.0, -2.0}) {
    SCOPED_TRACE(reference);
    m.params.par(43) = reference;
    const auto r = evaluate();
    ASSERT_TRUE(r);
    // Gives the centre row: 169 / 2 = 84, which is row 6 of 13 in each direction.
    const int c = count() / 2;
    EXPECT_EQ(r->k_max, c);
    EXPECT_EQ(par(54), 0);
    EXPECT_NEAR(r->u_c, 0, 1e-6);
    EXPECT_NEAR(r->v_c, 0, 1e-6);
    EXPECT_NEAR(par(120), 0, 1e-6);
    EXPECT_NEAR(par(121), 0, 1e-6);
    EXPECT_NEAR(par(140), 0, kRoundingPercent);
    EXPECT_NEAR(par(143), 0, kRoundingPercent);
    EXPECT_NEAR(par(142), par(141), kRoundingPercent);
    EXPECT_NEAR(par(151), 0, kRoundingPercent);
    EXPECT_NEAR(par(152), 0, kRoundingPercent);
    for (int k = 0; k < count(); ++k) {
      ASSERT_NEAR(m.tables.pattern.res[k], 0, 1e-6 * r->p_max) << k;
    }
    EXPECT_TRUE(console.lines.empty());
  }
}

// At index 2 the phaseless column is written only at the centre row, so row 0 keeps its initial 0
// while the reference column is filled there. At index 3, row 0 gets a phaseless value too.
TEST_F(Evaluation, IndexTwoComputesThePhaselessPatternAtTheCentreOnly) {
  m.params.par(43) = 2;
  ASSERT_TRUE(evaluate());
  EXPECT_EQ(m.tables.pattern.noph[0], 0);  // never written
  EXPECT_GT(m.tables.pattern.noph[count() / 2], 0);
  EXPECT_GT(m.tables.pattern.ref[0], 0);
  m.params.par(43) = 3;
  ASSERT_TRUE(evaluate());
  EXPECT_GT(m.tables.pattern.noph[0], 0);
}

TEST_F(Evaluation, HalfPowerWidthsAgreeWithTheClosedForm) {
  struct Case {
    const char* what;
    double nu, nv;
  };
  // Nv = 2 is too coarse for the main lobe: the fine v-scan measures the v width.
  const Case cases[] = {{"grid", 12, 12}, {"fine v-scan", 12, 2}, {"table transform", -12, -12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.params.par(31) = c.nu;
    m.params.par(32) = c.nv;
    ASSERT_TRUE(evaluate());
    EXPECT_NEAR(par(122) / par(124), 1, kWidthAgreement);
    EXPECT_NEAR(par(123) / par(124), 1, kWidthAgreement);
  }
}

// The offsets in parameter 20 stand in the ratio 1 : 2 : 4. The deviation per metre must stay
// within 2 percent of the first offset's, so the tilt grows linearly with the offset.
TEST_F(Evaluation, ALateralFeedOffsetTiltsTheBeamInProportion) {
  double deviation_per_metre[3];
  const double offsets[] = {0.01, 0.02, 0.04};
  for (int i = 0; i < 3; ++i) {
    m.params.par(20) = offsets[i];
    const auto r = evaluate();
    ASSERT_TRUE(r);
    deviation_per_metre[i] = par(120) / offsets[i];
    EXPECT_NEAR(par(121), 0, 1e-9);
    // The beam turns away from the feed, and the peak of the pattern lies where
    // the central ray said: the first pass moved the centre by very little.
    EXPECT_LT(par(120), 0);
    // Parameter 52 is scaled by 32 / (2 pi), with D = 32 from the fixture, and must come out under
    // 1 percent of the beam centre's u.
    EXPECT_LT(std::abs(par(52)) * 32 / (2 * core::kPi), 0.01 * std::abs(r->u_c));
  }
  EXPECT_NE(deviation_per_metre[0], 0);
  EXPECT_NEAR(deviation_per_metre[1] / deviation_per_metre[0], 1, 0.02);
  EXPECT_NEAR(deviation_per_metre[2] / deviation_per_metre[0], 1, 0.02);
  // A feed offset d tilts the beam by about d / F (F, the effective focal
  // length, is parameter 103), reduced by the beam deviation factor.
  const double factor = std::abs(deviation_per_metre[0] * core::kPi / 180 * par(103));
  EXPECT_GT(factor, 0.7);
  EXPECT_LT(factor, 1.05);
}

TEST_F(Evaluation, OddGridCountsAreMadeEvenWithTheirSign) {
  struct Case {
    double p31, p32, even31, even32;
    int nu;
  };
  // Each case gives parameters 31 and 32 as set, the values they must read afterwards, and the
  // whole Nu used in the u step. Odd whole parts gain one, keeping the sign and the fraction: 13
  // becomes 14, -13 becomes -14, 5 becomes 6, and 13.2 becomes 14.2 with a step over 14. 12.7
  // stays as it is, since its whole part 12 is even.
  const Case cases[] = {{13, 12, 14, 12, 14},
                        {-13, 5, -14, 6, 14},
                        {12.7, 12, 12.7, 12, 12},
                        {13.2, 4, 14.2, 4, 14},
                        {24, 4, 24, 4, 24}};
  m.params.par(30) = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p31);
    m.params.par(31) = c.p31;
    m.params.par(32) = c.p32;
    ASSERT_TRUE(evaluate());
    EXPECT_EQ(par(31), c.even31);
    EXPECT_EQ(par(32), c.even32);
    // Rows 0 and 1 are one u step apart: 2 parameter 33 / Nu in lambda/D.
    EXPECT_NEAR(m.tables.pattern.u[1] - m.tables.pattern.u[0], 2 * par(33) / c.nu, 1e-6);
  }
}

// A value of 999.9 is kept as typed and is then refused by the geometry. Exactly 1000 is replaced
// by a value computed from the design.
TEST_F(Evaluation, ASecondaryFocusHeightOf1000AsksForTheComputedDefault) {
  m.params.par(30) = 3;
  m.params.par(4) = 999.9;
  evaluate();  // refused by the geometry: no such design
  EXPECT_EQ(par(4), 999.9);
  m.params.par(4) = 1000;
  EXPECT_TRUE(evaluate());
  // Here s = 32 - 16 = 16, that is D plus X_min. The expected value is 11.2 + 1.6 (16 / 22.4 -
  // 22.4 / 16) = 11.2 + 1.6 (0.714 - 1.4), about 10.103.
  const double s = 32 - 16;
  EXPECT_DOUBLE_EQ(par(4), 11.2 + 1.6 * (s / (2 * 11.2) - 2 * 11.2 / s));
}

TEST_F(Evaluation, AGridLargerThanThePatternTableIsRefused) {
  m.params.par(30) = 2;
  // A first, accepted run fills the parameters and the power column. Later refusals can then be
  // shown to leave both as they were.
  ASSERT_TRUE(evaluate());
  const auto before = m.params.values();
  const std::vector<core::Stored> pow_before(m.tables.pattern.pow.begin(),
                                             m.tables.pattern.pow.end());
  struct Case {
    double p31, p32;
    bool refused;
  };
  // (Nu + 1)(Nv + 1) grid rows and Nu + 1 scan rows must fit 20301 rows.
  const Case cases[] = {{200, 100, true}, {-199, 100, true}, {1e300, 2, true},
                        {2, NAN, true},   {198, 100, false}, {100, 198, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p31);
    console.lines.clear();
    m.params.par(31) = c.p31;
    m.params.par(32) = c.p32;
    const auto r = evaluate();
    EXPECT_EQ(!r, c.refused);
    if (c.refused) {
      ASSERT_EQ(console.lines.size(), 1u);
      EXPECT_THAT(console.lines[0], HasSubstr("Parameters 31 and 32"));
      // index_of and number_of map between parameter numbers and positions in the table. Only
      // parameters numbered 60 and up are compared.
      for (int i = params::index_of(60); i < params::kParameterCount; ++i) {
        EXPECT_EQ(m.params[i], before[i]) << params::number_of(i);
      }
      EXPECT_TRUE(std::equal(pow_before.begin(), pow_before.end(), m.tables.pattern.pow.begin()));
    }
  }
}

TEST_F(Evaluation, AFeedArrayWithoutFeedsIsRefusedWithOneLine) {
  ASSERT_TRUE(evaluate());
  const auto before = m.params.values();
  // The value 10.0303 for parameter 30 asks for a feed array, as in the feed array tests. No feeds
  // were ever defined in m, so the evaluation must be refused with a single line.
  m.params.par(30) = 10.0303;
  console.lines.clear();
  EXPECT_FALSE(evaluate());
  ASSERT_EQ(console.lines.size(), 1u);
  EXPECT_THAT(console.lines[0], HasSubstr("feed amplitudes sum to zero"));
  for (int i = params::index_of(60); i < params::kParameterCount; ++i) {
    EXPECT_EQ(m.params[i], before[i]) << params::number_of(i);
  }
}

TEST_F(Evaluation, WithoutAReferencePatternTheResiduaAreZeroNotStale) {
  // A tilted feed leaves residua and extremes behind with index 2.
  m.params.par(23) = 3;
  m.params.par(43) = 2;
  ASSERT_TRUE(evaluate());
  // Guards the test itself. The residua and the decentering must be clearly non-zero at index 2,
  // or the zeros checked below would prove nothing.
  ASSERT_GT(std::abs(par(151)) + std::abs(par(152)), 0.1);
  const double decentering = par(143);
  EXPECT_GT(decentering, 0.1);
  // Indices 0 and 1 have no reference pattern. Parameters 151 and 152 and every res row must be
  // exactly 0, not left over from the index-2 run.
  for (double reference : {0.0, 1.0}) {
    SCOPED_TRACE(reference);
    m.params.par(43) = reference;
    ASSERT_TRUE(evaluate());
    EXPECT_EQ(par(151), 0);
    EXPECT_EQ(par(152), 0);
    for (int k = 0; k < count(); ++k) ASSERT_EQ(m.tables.pattern.res[k], 0) << k;
  }
  // The decentering loss compares with the reference amplitudes whatever the
  // index (1 alone replaces the amplitudes themselves).
  for (double reference : {0.0, 3.0, -2.0}) {
    SCOPED_TRACE(reference);
    m.params.par(43) = reference;
    ASSERT_TRUE(evaluate());
    EXPECT_NEAR(par(143), decentering, kRoundingPercent);
  }
}

TEST_F(Evaluation, DegenerateGridsLeaveNoNaN) {
  struct Case {
    const char* what;
    double p31, p32, p33;
    const char* line;  // part of the one console line expected, or nullptr
  };
  // A zero count in parameter 31, 32 or both shrinks the grid to one row, one column or one point.
  // An extent of 4000 reaches beyond real angles. That run still succeeds, but it must print one
  // line naming parameters 33 and 34 and set parameter 122 to 0.
  const Case cases[] = {
      {"single row", 12, 0, 1.5, nullptr},
      {"single column", 0, 12, 1.5, nullptr},
      {"single point", 0, 0, 1.5, nullptr},
      {"u range beyond real angles", 4, 4, 4000, "parameters 33, 34"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console.lines.clear();
    m.params.par(31) = c.p31;
    m.params.par(32) = c.p32;
    m.params.par(33) = c.p33;
    ASSERT_TRUE(evaluate());
    EXPECT_TRUE(finite_results());
    if (c.line) {
      ASSERT_EQ(console.lines.size(), 1u);
      EXPECT_THAT(console.lines[0], HasSubstr(c.line));
      EXPECT_EQ(par(122), 0);
    } else {
      EXPECT_TRUE(console.lines.empty());
    }
  }
}

// The peak of an all-zero pattern leaves nothing to divide by. Every figure in kZeroed must be 0,
// every parameter finite and every residuum 0. One note must say so and list exactly those eight
// parameters.
TEST(BeamFigures, AZeroPatternSetsItsFiguresToZeroAndSaysSo) {
  // Every power 0: the last of the equal maxima is the peak.
  Model model;
  EvaluationContext m{model.params,
                      model.tables.aperture,
                      model.tables.pattern,
                      model.tables.residua,
                      model.workspace.sines,
                      model.workspace.transforms,
                      model.workspace.reference_sums};
  m.params.par(0) = 32;
  m.params.par(40) = 0.06;
  // A 5 x 5 grid: nu = nv = 4, so there are 25 rows, and the centre row is 25 / 2 = 12.
  PatternGrid g;
  g.nu = g.nv = 4;
  g.count = 25;
  g.centre = 12;
  g.u_step = 0.1;
  EvaluationState s;
  s.reference = 2;
  s.k_max = g.count - 1;
  s.field = {0, 0, 0};
  EvaluationResult out;
  format::NoteSink notes;
  beam_figures(m, g, s, out, notes);
  for (double v : m.params.values()) EXPECT_TRUE(std::isfinite(v));
  for (int k = 0; k < g.count; ++k) EXPECT_EQ(model.tables.pattern.res[k], 0);
  constexpr std::array<params::ParamNo, 8> kZeroed = {140, 142, 143, 144, 151, 152, 153, 154};
  for (params::ParamNo number : kZeroed) EXPECT_EQ(m.params.par(number), 0) << number;
  ASSERT_EQ(notes.notes().size(), 1u);
  EXPECT_THAT(notes.notes()[0].text, HasSubstr("Division by zero"));
  EXPECT_THAT(notes.notes()[0].text, HasSubstr("residua"));
  EXPECT_THAT(notes.notes()[0].parameters,
              ::testing::UnorderedElementsAre(140, 142, 143, 144, 151, 152, 153, 154))
      << "the note names the parameters it set to 0";
}

}  // namespace
}  // namespace pattern
