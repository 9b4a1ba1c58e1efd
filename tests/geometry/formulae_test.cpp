/*
 * Tests the classical-optics estimates that geometry::classical_approximations derives from a
 * parameter table, the exponential integral EI, and the text report FORMULAE writes into a record
 * buffer. Each test builds one worked design table with worked_design and then changes a few
 * parameters. It passes the table either to classical_approximations, comparing the fields of the
 * returned Approximations with figures rounded to three decimals, or to FORMULAE, checking the
 * column layout of the rows character by character.
 */
#include "geometry/formulae.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "format/format.h"
#include "params/parameter_table.h"

namespace {

using geometry::Approximations;
using geometry::classical_approximations;

// Half a unit in the third decimal, so any result that rounds to the worked figure passes.
constexpr double kThreeDecimals = 5e-4;  // worked values are rounded to 0.001

TEST(ExponentialIntegral, MatchesTheWorkedValuesOnBothBranches) {
  struct Case {
    double x, want;
  };
  // Each case pairs a negative argument with EI's value rounded to three decimals; SCOPED_TRACE
  // names the argument of a failing case.
  for (const Case c : {Case{-0.5, -0.560}, Case{-1.0, -0.219}, Case{-2.0, -0.049}}) {
    SCOPED_TRACE(c.x);
    EXPECT_NEAR(geometry::EI(c.x), c.want, kThreeDecimals);
  }
}

// A design with f/D = F/D = 0.4 and a consistent hyperboloid (c = 5.6, a = 4.54).
params::ParameterTable worked_design(double taper_db) {
  params::ParameterTable p;
  p.par(0) = 10;
  p.par(2) = 4;
  p.par(40) = 0.01;
  p.par(41) = taper_db;
  p.par(80) = 1;
  // Parameter 100 gets c - a = 1.06.
  p.par(100) = 5.6 - 4.54;
  p.par(111) = 5.6;
  // (c + a) / (c - a) = 10.14 / 1.06, about 9.566.
  p.par(104) = (5.6 + 4.54) / (5.6 - 4.54);
  p.par(103) = 4;
  // A pivot height of -1.06, which the pivot-rate test below treats as the hyperboloid vertex.
  p.par(51) = -p.par(100);
  return p;
}

TEST(ClassicalApproximations, TenDecibelTaperInBothIlluminationModels) {
  struct Case {
    double taper_db;
    bool gaussian;
    double c_coma, c_ast, taper_loss_percent;
  };
  // The sign of the taper picks the model: +10 dB expects pedestal illumination and -10 dB
  // Gaussian. tau is 0.316 in both, which is 10^(-10/20), so only the illumination shape differs
  // between the two cases.
  for (const Case c :
       {Case{10, false, 0.688, 0.797, 8.253}, Case{-10, true, 0.683, 0.798, 9.755}}) {
    SCOPED_TRACE(c.taper_db);
    const Approximations r = classical_approximations(worked_design(c.taper_db));
    EXPECT_EQ(r.gaussian, c.gaussian);
    EXPECT_NEAR(r.tau, 0.316, kThreeDecimals);
    EXPECT_NEAR(r.c_coma, c.c_coma, kThreeDecimals);
    EXPECT_NEAR(r.c_ast, c.c_ast, kThreeDecimals);
    EXPECT_NEAR(100 * r.taper_loss, c.taper_loss_percent, kThreeDecimals);
    EXPECT_NEAR(r.b_dish, 0.816, kThreeDecimals);
    EXPECT_NEAR(r.beam_factor, 1.147, kThreeDecimals);
    EXPECT_NEAR(r.side_lobe_db, -22.202, kThreeDecimals);
  }
  // The standalone BDFG with f/D 0.4 and a 10 dB taper must give the same 0.816 as the b_dish
  // computed from the table.
  EXPECT_NEAR(geometry::BDFG(0.4, 10), 0.816, kThreeDecimals);
}

TEST(ClassicalApproximations, ZeroTaperOfEitherSignIsUniformOnAPedestal) {
  // 0.0 and -0.0 compare equal but differ in sign bit; both must give the pedestal model with tau
  // exactly 1, so a negative zero must not select the Gaussian branch.
  for (const double taper : {0.0, -0.0}) {
    SCOPED_TRACE(std::signbit(taper) ? "-0.0" : "0.0");
    params::ParameterTable p = worked_design(taper);
    // With this value the expected diffraction loss is 0.2 times 2/pi times 100, about 12.73.
    p.par(40) = 0.04;
    const Approximations r = classical_approximations(p);
    EXPECT_FALSE(r.gaussian);
    EXPECT_EQ(r.tau, 1.0);
    EXPECT_NEAR(r.taper_loss, 0.0, 1e-15);
    EXPECT_NEAR(r.diffraction_loss, 0.2 * 0.6366197723675799 * 100, 1e-12);
    EXPECT_NEAR(r.beam_factor, 1.02, 1e-6);  // single-precision coefficients
    EXPECT_NEAR(r.side_lobe_db, -16.8, 1e-5);
  }
}

// worked_design sets no feed offsets, so both aberration losses must be exactly zero, not merely
// small.
TEST(ClassicalApproximations, ZeroFeedOffsetsGiveNoAberrationLoss) {
  const Approximations r = classical_approximations(worked_design(12));
  EXPECT_EQ(r.astig_loss, 0.0);
  EXPECT_EQ(r.coma_loss, 0.0);
}

TEST(ClassicalApproximations, PivotRateMatchesTheFocusAndVertexRates) {
  params::ParameterTable p = worked_design(12);
  p.par(51) = 0;  // pivot at the prime focus
  Approximations r = classical_approximations(p);
  // With the pivot at the prime focus, the rate about the pivot must equal the rate about the
  // focus to 1e-12.
  EXPECT_NEAR(r.secondary_about_pivot, r.secondary_about_focus, 1e-12);
  p.par(51) = -p.par(100);  // pivot at the hyperboloid vertex
  r = classical_approximations(p);
  EXPECT_NEAR(r.secondary_about_pivot, r.secondary_about_vertex, 1e-12);
}

// FORMULAE must write 21 lines: two heading lines, a blank, 17 value rows at indices 3 to 19, and
// a closing line holding one space.
TEST(Formulae, WritesTheHeadingSeventeenRowsAndAClosingBlank) {
  params::ParameterTable p = worked_design(10);
  p.par(100) = 1;  // Petzval radius 4 * 1 / (1 + 4) = 0.8
  p.par(51) = -1.06;
  format::RecordBuffer out;
  geometry::FORMULAE(p, out);
  const Approximations r = classical_approximations(p);

  // ASSERT stops the test here if the count differs, before the fixed indices below are read.
  ASSERT_EQ(out.lines.size(), 21u);
  EXPECT_EQ(out.lines[0], "        Some characteristics valid for symmetric reflector antenna");
  EXPECT_EQ(out.lines[1],
            "  (classical optics approx.; parabolic on pedestal or Gaussian illumin.)");
  EXPECT_EQ(out.lines[2], "");
  // Row 8: the 51st character of the label gives way to the value field.
  EXPECT_EQ(out.lines[10],
            " Petzval surface radius (inverse field curvature)    0.8000            [m]");
  // Row 10: the primary rotation rate is B + 1.
  EXPECT_EQ(out.lines[12], " Beam dev. due to primary rotation ..............." +
                               format::render_F(r.b_dish + 1, 9, 4) + "*tilt/deg [deg]");
  // Row 12: the 49-character label leaves column 50 blank.
  EXPECT_EQ(out.lines[14].substr(0, 50), " Beam dev. due to secondary rotation about vertex ");
  // Row 14: the pivot height in quotes completes the label to 50 characters.
  EXPECT_EQ(out.lines[16], " Beam dev. due to secondary rotation about \"-1.06\"" +
                               format::render_F(r.secondary_about_pivot, 9, 4) + "*tilt/deg [deg]");
  // The last row puts its 9-wide, 4-decimal value at column 50, followed by the unit text.
  EXPECT_EQ(out.lines[19].substr(50),
            format::render_F(r.offset_secondary, 9, 4) + "*NoOfBeams  [m]");
  EXPECT_EQ(out.lines[20], " ");
  // Every value row is 74 characters: a 50-character label, a 9-character value, and 15 characters
  // of unit text such as "*tilt/deg [deg]" or "*NoOfBeams  [m]".
  for (std::size_t i = 3; i < 20; ++i) EXPECT_EQ(out.lines[i].size(), 74u) << i;
}

// An all-default table leads to degenerate arithmetic; the value field at columns 50 to 58 must
// then show NaN, Inf or the asterisk overflow fill, never digits.
TEST(Formulae, DegenerateTableNeverPrintsNanAsDigits) {
  params::ParameterTable zeros;
  format::RecordBuffer out;
  geometry::FORMULAE(zeros, out);
  ASSERT_EQ(out.lines.size(), 21u);
  EXPECT_THAT(out.lines[3].substr(50, 9), ::testing::AnyOf("      NaN", "      Inf", "*********"));
}

}  // namespace
