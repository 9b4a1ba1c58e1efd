/*
 * Tests the subreflector view. subshape_section_count turns a requested number of diameters into a
 * section count, and subreflector_sections computes the angles and sizes of each section from a
 * table GEOMETRY has filled. SUBSHAPE prints two heading records and one record per section. The
 * two helpers build the symmetric and the offset worked designs and check that GEOMETRY accepts
 * them, because the sections are computed from the derived parameters.
 */
#include "geometry/subshape.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "format/format.h"
#include "geometry/geometry.h"
#include "params/parameter_table.h"
#include "support/refusal_printer.h"

namespace {

using geometry::SubreflectorSection;

// The symmetric worked design: D 32, X_min -16, f 11.2, X_smax 1.6, h2 0.
params::ParameterTable symmetric_design() {
  params::ParameterTable p;
  p.par(0) = 32;
  p.par(1) = -16;
  p.par(2) = 11.2;
  p.par(3) = 1.6;
  p.par(44) = 1;
  // A refusal fails the test here, before any section is computed from an unfilled table.
  EXPECT_EQ(geometry::GEOMETRY(p), std::nullopt);
  return p;
}

// An offset design: D 12, X_min 0.5, f 4.8, X_smax 0.9, h2 0.3.
params::ParameterTable offset_design() {
  params::ParameterTable p;
  p.par(0) = 12;
  p.par(1) = 0.5;
  p.par(2) = 4.8;
  p.par(3) = 0.9;
  p.par(4) = 0.3;
  p.par(44) = 1;
  EXPECT_EQ(geometry::GEOMETRY(p), std::nullopt);
  return p;
}

TEST(SubreflectorView, SectionCountFollowsTheRequestedDiameters) {
  struct Case {
    int nd, sections;
  };
  // Even requests round up to the next odd count (4 to 5, 6 to 7). Anything below 3 becomes 3, and
  // anything above 101 becomes 101, so 102 gives 101 rather than 103.
  const Case cases[] = {{5, 5}, {4, 5},  {6, 7},     {0, 3},     {1, 3},     {2, 3},
                        {3, 3}, {-7, 3}, {101, 101}, {102, 101}, {1000, 101}};
  const params::ParameterTable p = offset_design();
  for (const Case c : cases) {
    SCOPED_TRACE(c.nd);
    EXPECT_EQ(geometry::subshape_section_count(c.nd), c.sections);
    // subreflector_sections must return exactly as many sections as the count function gives.
    EXPECT_EQ(geometry::subreflector_sections(p, c.nd).size(),
              static_cast<std::size_t>(c.sections));
  }
}

TEST(SubreflectorView, RimSectionsOfTheSymmetryPlaneHaveNoWidth) {
  for (const params::ParameterTable& p : {symmetric_design(), offset_design()}) {
    const std::vector<SubreflectorSection> s = geometry::subreflector_sections(p, 7);
    // The first and last sections lie on the rim in the symmetry plane: zero width and diameter,
    // and off_circle zero to within 1e-4.
    for (const SubreflectorSection& rim : {s.front(), s.back()}) {
      EXPECT_EQ(rim.full_width, 0.0f);
      EXPECT_EQ(rim.diameter, 0.0f);
      EXPECT_NEAR(rim.off_circle, 0.0f, 1e-4f);
    }
    // With 7 sections, index 3 is the middle one and must have real extent.
    EXPECT_GT(s[3].full_width, 0.0f);
    EXPECT_GT(s[3].diameter, 0.0f);
  }
}

TEST(SubreflectorView, SymmetricDesignIsMirroredAboutTheMiddleSection) {
  const std::vector<SubreflectorSection> s = geometry::subreflector_sections(symmetric_design(), 9);
  ASSERT_EQ(s.size(), 9u);
  // For a symmetric dish the middle of 9 sections lies on the axis, at phi 0.
  EXPECT_NEAR(s[4].phi, 0.0f, 1e-6f);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const SubreflectorSection &lo = s[i], &hi = s[8 - i];
    // The fields are float, so mirrored values match only to about 2e-5.
    constexpr float kTol = 2e-5f;
    EXPECT_NEAR(lo.phi, -hi.phi, kTol);
    EXPECT_LT(lo.phi, 0.0f);
    EXPECT_NEAR(lo.feed_angle_diff, -hi.feed_angle_diff, kTol);
    EXPECT_NEAR(lo.full_width, hi.full_width, kTol);
    EXPECT_NEAR(lo.off_circle, hi.off_circle, kTol);
    EXPECT_NEAR(lo.diameter, hi.diameter, kTol);
    EXPECT_NEAR(lo.x_position, hi.x_position, kTol);
  }
  // The subreflector rim seen from the feed: the physical diameter at the
  // middle is the full subreflector, 2 X_smax.
  EXPECT_NEAR(s[4].diameter, 3.2f, 1e-5f);
}

TEST(SubreflectorView, PrintsTwoHeadingRecordsAndOneRecordPerSection) {
  format::RecordBuffer console(81);
  geometry::SUBSHAPE(symmetric_design(), 2, console);
  // A request of 2 gives 3 sections: two headings plus three records make 5 lines.
  ASSERT_EQ(console.lines.size(), 5u);
  EXPECT_EQ(console.lines[0],
            "    Subreflector shape  (angles seen from feed in deg,     last 3 columns in m)");
  EXPECT_EQ(console.lines[1],
            "    i    Phi    Phi-Phi_m Full_width Off_circ. PhiS'-PhiS  Diam.  r(c) increm.");
  // The sections are recomputed with the same inputs so the expected fields can be formatted the
  // same way.
  const std::vector<SubreflectorSection> s = geometry::subreflector_sections(symmetric_design(), 2);
  // Section 1, on the lower rim: no width, no diameter, first increment 0.
  EXPECT_EQ(console.lines[2],
            "    1" + format::render_F(s[0].phi, 10, 5) + format::render_F(s[0].phi, 10, 5) +
                "   0.00000" + "  0.0000000" + format::render_F(s[0].feed_angle_diff, 11, 7) +
                "  0.000" + format::render_F(s[0].x_position - s[1].x_position, 7, 3) + "  0.000");
  // The middle section: on the axis, its own reference for r(c).
  EXPECT_EQ(console.lines[3].substr(0, 25), "    2   0.00000   0.00000");
  // Columns 64 to 70 hold r(c), the x_position difference from the middle section, which is zero
  // for the middle itself.
  EXPECT_EQ(console.lines[3].substr(64, 7), "  0.000");
  // Sections are numbered from 1 in a 5-character field.
  EXPECT_EQ(console.lines[4].substr(0, 5), "    3");
}

}  // namespace
