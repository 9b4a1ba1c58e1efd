/*
 * Checks the text report that output::write_report builds from a model, the values
 * output::cycle_values derives from the parameter table and an evaluation result. Each test
 * captures the report's records in a format::RecordBuffer and compares them line by line. The
 * Report fixture fills a table whose derived figures can be worked out by hand, and each test
 * changes only the entries it is about before calling report(). RaySamples narrows the aperture to
 * a five-point grid and stores rays whose coordinates name their own stored position, so the
 * printed aperture walk can be read off directly. report() reads the table and results when it is
 * called, so changes must come before the call.
 */
#include "output/report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "format/format.h"
#include "pattern/model.h"
#include "support/parameter_settings.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// An offset design whose table entries are chosen so that every printed value
// can be worked out by hand: c 31.5, a 22.5, M 6, F 378.
class Report : public ::testing::Test {
 protected:
  // Entries go through par(), so each pair names a parameter number, not a table index. The
  // hand-worked figures follow from them: e = c/a = 31.5/22.5 = 1.4, and with h at 0, (f-h)a/c =
  // 63·22.5/31.5 = 45.
  void SetUp() override {
    params::ParameterTable& p = m_->params;
    const std::vector<testsupport::Setting> entries = {
        {0, 80},       {1, 10},      {2, 63},           {3, 10},       {4, 0},
        {10, 0.1},     {11, -0.2},   {12, 0.3},         {13, 0.01},    {14, -0.02},
        {20, 0.05},    {21, 0},      {22, -0.125},      {23, 0.5},     {24, 0},
        {30, 20},      {31, 24},     {32, 24},          {33, 2.5},     {34, 2.5},
        {40, 0.06},    {41, 12},     {42, -57.8412698}, {43, 1},       {50, 0},
        {51, -9},      {60, 0.8125}, {61, 0.35},        {62, 85.5},    {63, 12.345},
        {64, 40.25},   {70, 70.5},   {71, 62.25},       {80, 12.5},    {82, 14.125},
        {83, 1.75},    {91, 6.5},    {92, 5.125},       {103, 378},    {104, 6},
        {110, 22.5},   {111, 31.5},  {114, 0.5},        {120, 0.0012}, {121, -0.0004},
        {122, 0.0155}, {123, 0.016}, {140, 0.25},       {141, 1.5},    {143, 0.125},
        {151, -1.25},  {152, 2.5}};
    for (const auto& [number, value] : entries) p.par(number) = value;
    // These come back in the report as the feed pattern nominal angles 1.500 and -0.250 and as the
    // 1257 rays traced.
    results_.phi_x = 1.5;
    results_.phi_y = -0.25;
    results_.ray_count = 1257;
  }

  // Builds the values with 0 as the last argument and writes the whole report into a fresh buffer
  // on every call. A test may therefore change the fixture between calls and compare the new
  // records.
  std::vector<std::string> report() {
    format::RecordBuffer out;
    const output::CycleValues values = output::cycle_values(m_->params, results_, 0);
    output::write_report(*m_, values, results_, out);
    return out.lines;
  }
  // Index of the first record equal to `text`, or -1.
  static int find(const std::vector<std::string>& lines, const std::string& text) {
    // Matches whole records only, so a heading with different padding is not found.
    const auto at = std::find(lines.begin(), lines.end(), text);
    return at == lines.end() ? -1 : static_cast<int>(at - lines.begin());
  }

  std::unique_ptr<pattern::Model> m_ = std::make_unique<pattern::Model>();
  // Default-constructed. SetUp sets only the two phi angles and the ray count on it.
  pattern::EvaluationResult results_;
};

TEST_F(Report, FirstThreeBlocksFollowTheirLayouts) {
  const std::vector<std::string> lines = report();
  // The assertion keeps the 50-record slice below from running past the end.
  ASSERT_GE(lines.size(), 50u);
  const std::vector<std::string> first(lines.begin(), lines.begin() + 50);
  // The derived lines check arithmetic on the table: x2 = D + x1 = 80 + 10 = 90, f1 = c - a = 9,
  // f2 = c + a = 54, 2c = 63, M = 54/9 = 6, F = 6·63 = 378 and F_eff/D = 378/80 = 4.725. The 0.06
  // m wavelength shows as 6.000 cm and 299792458/0.06 ≈ 4.997 GHz. The tie 0.8125 must round up to
  // 0.813.
  EXPECT_THAT(
      first,
      ElementsAreArray({
          "       Cassegrain radio telescope parameters",
          " Circular aperture diameter, D                           80.000 m",
          " Dish size ('vertical' diameter), D2                     85.500 m",
          " Focal length of primary mirror, f                       63.000 m",
          " Focal ratio of primary mirror, f/D                       0.813  ",  // an exact tie
          " Focal ratio of parent paraboloid, f/D_parent             0.350  ",
          " Telescope F-number (or F/#): F_eff/D                     4.725  ",
          " Deepest dish point is off mid point by                   2.500 m",
          " Dish depth, g_max                                       12.345 m",
          " Dish subtended angle - vertical plane                   70.500 deg",
          " Dish subtended angle - laterally                        62.250 deg",
          " Dish separation from axis, x1                           10.000 m",
          " Axis to outermost dish point, x2                        90.000 m",
          " Height of secondary focus above paraboloid vertex, h     0.000 m",
          " Axis \x96 subreflector outer edge distance                 10.000 m",
          " Prime focus \x96 subreflector outer edge distance          10.571 m",
          " Prime focus to hyperboloid vertex, f1=c-a                9.000 m",
          " Secondary focus to hyperboloid vertex, f2=c+a           54.000 m",
          " Secondary interfocal length, f1+f2=2c                   63.000 m",
          " Eccentricity of the hyperboloid, e=c/a                   1.400  ",
          " Ray path difference to the foci, (f-h)a/c               45.000 m",
          " Cassegrain telescope magnification, M=f2/f1              6.000  ",
          " Effective focal length, F=M*f                          378.000 m",
          " Aperture center angle as seen from sec. focus            5.125 deg",
          " Subreflector physical center angle                       6.500 deg",
          " Subreflector subtended angle                            12.062 deg",
          " Subreflector size in vertical plane                     14.125 m",
          " Subreflector lateral size at center                     12.500 m",
          " Subreflector depth at center                             1.750 m",
          " Subreflector pivot coordinates, x,y,z    0.000   0.000  -9.000 m",
          " Subreflector tilt towards +ve X and Y            0.010  -0.020 deg",
          " Subreflector offsets in x, y and z       0.100  -0.200   0.300 m",
          " Feed offsets in x, y and z               0.050   0.000  -0.125 m",
          " Feed pattern nominal angles wrt YZ,XZ planes     1.500  -0.250 deg",
          "  and respective offsets                          0.500   0.000 deg",
          " Observing frequncy [GHz] and wavelength          4.997   6.000 cm",
          " Assumed z-coordinate for aperture plane                -57.841 m",
          " Number of rays traced                                     1257",
          " Number of pattern bins in u.v dimensions                25.025 ",
          " Span of u coordinate [spacial cycles]                    5.000 ",
          " Span of v coordinate                                     5.000 ",
          " Beam offset, vertically (downward +ve)                   0.001 deg",
          " Beam offset, laterally (leftward +ve)                    0.000 deg",
          " HPBW, beamwidth in vertical plane                        0.930 '",
          "   same in orthogonal plane (laterally)                   0.960 '",
          " Free space illumination taper or just asymmetry          6.021 dB",
          " Feed illumination taper at the edge                     12.000 dB",
          " Ray tracing aberration loss                              0.250 %",
          " Ray tracing spillover loss                               1.500 %",
          " Loss due to decentered illumination                      0.125 %",
      }));
  // The approximations follow directly when there is neither a distortion
  // range nor a feed array.
  EXPECT_EQ(lines[50], "        Some characteristics valid for symmetric reflector antenna");
}

// Parameter 43 is the reference index. The range line, with -1.250 and 2.500 taken from parameters
// 151 and 152, appears only when the index's magnitude is at least 2: 2 and -2 print it, while
// 1.99 and -1.5 do not.
TEST_F(Report, DistortionRangeOnlyForReferenceIndexOfTwoOrMore) {
  const std::string range = " Pattern distortions range (min and max):       -1.250    2.500 %";
  struct Case {
    double index;
    bool present;
  };
  for (const Case c : {Case{1.99, false}, Case{-1.5, false}, Case{2, true}, Case{-2, true}}) {
    SCOPED_TRACE(c.index);
    m_->params.par(43) = c.index;
    const std::vector<std::string> lines = report();
    // When the line is absent, record 50 holds the next block's heading, so comparing for equality
    // covers both outcomes.
    EXPECT_EQ(lines[50] == range, c.present);
    if (c.present) {
      // A record holding one blank closes the range block.
      EXPECT_EQ(lines[51], " ");
    }
  }
}

// Uses a default model and result with no fixture. It shows that an undefined value is printed as
// NaN in its usual field, and that each later block still writes its heading.
TEST(ReportOfAnEmptyTable, WritesEveryBlockWithoutDigitsForUndefinedValues) {
  const auto m = std::make_unique<pattern::Model>();
  const pattern::EvaluationResult results;
  const output::CycleValues values = output::cycle_values(m->params, results, 0);
  format::RecordBuffer out;
  output::write_report(*m, values, results, out);
  const std::vector<std::string>& lines = out.lines;
  // D = 0: the eccentricity c/a is 0/0 and the aperture grid has no rows.
  EXPECT_EQ(lines[19], " Eccentricity of the hyperboloid, e=c/a                     NaN  ");
  for (const char* heading :
       {"        Some characteristics valid for symmetric reflector antenna",
        "  Section along x-axis", "  Central section perpendicular to x-axis", "  Power spectra"}) {
    // Each heading is searched for anywhere in the output, because with zero sizes the blocks
    // before it have other lengths than in the filled fixture.
    EXPECT_NE(std::find(lines.begin(), lines.end(), heading), lines.end()) << heading;
  }
}

TEST_F(Report, FeedArrayListsEveryFeedOnlyForMoreThanOneFeed) {
  const std::string heading = "   Feed array offsets [m], amplitudes and phases [rad]";
  // The fixture's value 20 and the single-feed 20.01 both leave the array out. Only more than one
  // feed lists it.
  EXPECT_EQ(find(report(), heading), -1);
  m_->params.par(30) = 20.01;  // a single feed
  EXPECT_EQ(find(report(), heading), -1);

  m_->params.par(30) = 20.0302;  // 3 by 2
  // Six feeds get distinct x values from 0.001 to 0.006 and one shared phase, so the printed order
  // of the feeds can be read off the x records.
  for (std::size_t e = 0; e < 6; ++e) {
    m_->feeds.x[e] = 0.001 * static_cast<double>(e + 1);
    m_->feeds.phase[e] = -0.5;
  }
  const std::vector<std::string> lines = report();
  const int at = find(lines, heading);
  ASSERT_EQ(at, 50);
  // The list runs one array row at a time. FNo numbers the feeds within the row, then the five
  // records x, y, z, a and p give each feed's values. The unset y, z and amplitude print as 0.000.
  EXPECT_THAT(std::vector<std::string>(lines.begin() + at + 1, lines.begin() + at + 8),
              ElementsAre(" Array size  3  2", " FNo      1       2", "   1x   0.001   0.002",
                          "    y   0.000   0.000", "    z   0.000   0.000", "    a   0.000   0.000",
                          "    p  -0.500  -0.500"));
  // The second array row begins eight records after the heading with feeds 3 and 4, so the stored
  // feeds fill the rows in storage order.
  EXPECT_EQ(lines[static_cast<std::size_t>(at) + 8], "   2x   0.003   0.004");
  // Two lead records plus three rows of five records end at at + 17. A blank record follows at at
  // + 18 and the next block at at + 19.
  EXPECT_EQ(lines[static_cast<std::size_t>(at) + 18], " ");
  EXPECT_EQ(lines[static_cast<std::size_t>(at) + 19],
            "        Some characteristics valid for symmetric reflector antenna");
}

// A 5-point-wide grid of unit step (D 5, 2 rays per radius) centred on the
// axis; stored ray k carries x = k, y = -k so the printed rows name their ray.
class RaySamples : public Report {
 protected:
  // Twenty-five stored entries cover all 21 points of the 3, 5, 5, 5, 3 grid. Amplitude 0.5 and
  // phase 0.25 tell a stored ray apart from a shadow row, which prints zeros.
  void SetUp() override {
    Report::SetUp();
    m_->params.par(0) = 5;
    m_->params.par(1) = -2.5;
    m_->params.par(30) = 2;
    results_.ray_count = 20;
    for (std::size_t e = 0; e < 25; ++e) {
      m_->tables.aperture.x[e] = static_cast<float>(e + 1);
      m_->tables.aperture.y[e] = -static_cast<float>(e + 1);
      m_->tables.aperture.amp[e] = 0.5f;
      m_->tables.aperture.phase[e] = 0.25f;
    }
  }
  // The records after `heading`.
  std::vector<std::string> after(const std::string& heading, int count) {
    const std::vector<std::string> lines = report();
    const int at = find(lines, heading);
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a helper that
    // returns a value. The early return takes the place of the stop.
    EXPECT_GE(at, 0) << heading;
    if (at < 0) return {};
    return {lines.begin() + at + 1, lines.begin() + at + 1 + count};
  }
};

// The ray count comes from results_.ray_count, and the 5 rays per diameter from D 5 at unit step.
// The third record shows that the x-axis section follows the column legend at once.
TEST_F(RaySamples, HeadingCountsRaysAndStep) {
  EXPECT_THAT(after(" Ray data - sample of amplitude distribution on aperture", 3),
              ElementsAre(" No of rays:   20.  Rays per diameter:  5.  Step: 1.0000000 m",
                          "    (x [m],    y [m],  Ampl,  Phase [rad])", "  Section along x-axis"));
}

TEST_F(RaySamples, WalkPrintsTheRayOnEachCentralLineAndShadowRows) {
  m_->params.par(3) = 0.5;  // only the grid centre lies in the shadow
  // Rows of 3, 5, 5, 5, 3 points: the x-axis rays are 2, 6, (shadow), 15, 19;
  // row 0 holds rays 9 to 12 around the shadowed centre.
  EXPECT_THAT(after("  Section along x-axis", 5),
              ElementsAre("    2.0000   -2.0000  0.50000  0.25000",
                          "    6.0000   -6.0000  0.50000  0.25000",
                          "    0.0000    0.0000  0.00000  0.00000",
                          "   15.0000  -15.0000  0.50000  0.25000",
                          "   19.0000  -19.0000  0.50000  0.25000"));
  // Across the central row the walk prints 9 and 10, then the shadowed centre as zeros at (0, 0),
  // then 11 and 12. The stored index therefore skips the shadow point instead of spending a ray on
  // it.
  EXPECT_THAT(after("  Central section perpendicular to x-axis", 5),
              ElementsAre("    9.0000   -9.0000  0.50000  0.25000",
                          "   10.0000  -10.0000  0.50000  0.25000",
                          "    0.0000    0.0000  0.00000  0.00000",
                          "   11.0000  -11.0000  0.50000  0.25000",
                          "   12.0000  -12.0000  0.50000  0.25000"));
}

// Without a shadow all 21 points are stored, and the central row holds rays 9 to 13. Its middle
// ray 11 is also the middle of the other section (2, 6, 11, 16, 20), so both walks must land on
// the same stored entry.
TEST_F(RaySamples, BothSectionsMeetOnTheSameRay) {
  m_->params.par(3) = 0;
  EXPECT_EQ(after("  Section along x-axis", 5)[2], "   11.0000  -11.0000  0.50000  0.25000");
  EXPECT_EQ(after("  Central section perpendicular to x-axis", 5)[2],
            "   11.0000  -11.0000  0.50000  0.25000");
}

// A shadow covering the whole grid leaves no stored ray on either section, so every record is a
// shadow row. It carries its point's grid coordinate, -2 to 2 along the section, with zero
// amplitude and phase.
TEST_F(RaySamples, SubreflectorWiderThanTheApertureLeavesOnlyShadowRows) {
  m_->params.par(3) = 100;
  EXPECT_THAT(after("  Section along x-axis", 5),
              ElementsAre("   -2.0000    0.0000  0.00000  0.00000",
                          "   -1.0000    0.0000  0.00000  0.00000",
                          "    0.0000    0.0000  0.00000  0.00000",
                          "    1.0000    0.0000  0.00000  0.00000",
                          "    2.0000    0.0000  0.00000  0.00000"));
  EXPECT_EQ(after("  Central section perpendicular to x-axis", 5)[0],
            "    0.0000   -2.0000  0.00000  0.00000");
}

// Parameters 31 and 32 at 2 give a 3 by 3 pattern grid (Nu = Nv = 3 in the headings), stored row
// by row. Entry k carries u = k, v = -k and power 100k.
TEST_F(Report, PatternSectionsCrossAtTheGridCentre) {
  m_->params.par(31) = 2;
  m_->params.par(32) = 2;
  for (std::size_t k = 0; k < 9; ++k) {
    const float v = static_cast<float>(k);
    m_->tables.pattern.u[k] = v, m_->tables.pattern.v[k] = -v, m_->tables.pattern.pow[k] = 100 * v;
    m_->tables.pattern.noph[k] = 0.5f, m_->tables.pattern.ref[k] = -3.25f;
  }
  const std::vector<std::string> lines = report();
  ASSERT_GE(lines.size(), 11u);
  // The report ends with the two sections, each after an empty record: the middle row is entries 3
  // to 5 and the middle column entries 1, 4 and 7. Power prints with one decimal, and the
  // reference -3.25 prints as -3.3, so that tie rounds away from zero.
  EXPECT_THAT(std::vector<std::string>(lines.end() - 11, lines.end()),
              ElementsAre("", "  Power spectra",
                          " Central section (u,v0,Power,PowerNoPhase,RefPattern); Nu =    3",
                          "     3.0000   -3.0000       300.0         0.5        -3.3",
                          "     4.0000   -4.0000       400.0         0.5        -3.3",
                          "     5.0000   -5.0000       500.0         0.5        -3.3", "",
                          " Central section (u0,v,Power,PowerNoPhase,RefPattern); Nv =    3",
                          "     1.0000   -1.0000       100.0         0.5        -3.3",
                          "     4.0000   -4.0000       400.0         0.5        -3.3",
                          "     7.0000   -7.0000       700.0         0.5        -3.3"));
}

}  // namespace
