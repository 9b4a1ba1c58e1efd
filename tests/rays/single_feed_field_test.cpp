#include "rays/single_feed_field.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/numeric.h"
#include "designs.h"
#include "rays/field_steps.h"
#include "rays/raytrace.h"
#include "rays/traced_grid.h"
#include "support/parameter_settings.h"

namespace {

using params::ParameterTable;
using rays::AMPLITUDE;
using rays::ApertureField;
using rays::ApertureSamples;
using rays_test::kOffset;
using rays_test::kSymmetric;
using rays_test::table_of;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr double kSingle = 2e-6;  // relative rounding of the single-precision arrays
constexpr double kPi = core::kPi;

using rays_test::field_table;

// The field or nothing, and the texts of the notes then of the refusal line.
struct FieldRun {
  std::optional<ApertureField> field;
  std::vector<std::string> console;
  std::vector<core::Note> notes;
};

FieldRun run(ParameterTable& p, ApertureSamples& samples) {
  format::NoteSink notes;
  const auto outcome = AMPLITUDE(p, samples, notes);
  FieldRun r{{}, {}, notes.take()};
  for (const core::Note& n : r.notes) r.console.push_back(n.text);
  if (const auto* refusal = std::get_if<core::Refusal>(&outcome)) {
    r.console.push_back(refusal->line);
  } else {
    r.field = std::get<ApertureField>(outcome);
  }
  return r;
}

std::size_t at(int k) { return static_cast<std::size_t>(k); }

double radius(const ApertureSamples& s, int k) {
  return std::hypot(double{s.grid_x[at(k)]}, double{s.grid_y[at(k)]});
}

TEST(ApertureField, SymmetricUnperturbedAntennaHasAFlatFieldOnItsGrid) {
  ParameterTable p = field_table(kSymmetric, 20);
  ApertureSamples s;
  const FieldRun r = run(p, s);
  ASSERT_TRUE(r.field);
  EXPECT_THAT(r.console, ElementsAre());
  EXPECT_NEAR(p.par(52), 0, 1e-12);
  EXPECT_NEAR(p.par(53), 0, 1e-12);
  EXPECT_NEAR(p.par(54), 1, 1e-12);
  EXPECT_NEAR(p.par(92), 0, 1e-12);
  EXPECT_NEAR(p.par(150), 0, 1e-9);
  EXPECT_NEAR(p.par(141), 0, 1e-12);  // nothing spills and the central shadow stays in place

  // Every lattice point of the disc outside the subreflector shadow, in loop order.
  const double h = 32.0 / 41;
  int expected = 0;
  for (int i = -20; i <= 20; ++i) {
    for (int j = -20; j <= 20; ++j) {
      if (i * i + j * j <= 20.5 * 20.5 && std::hypot(i * h, j * h) >= 1.6) ++expected;
    }
  }
  ASSERT_EQ(r.field->count, expected);
  const double L = 2 * p.par(110) + 2 * 11.2 + p.par(42);
  const double phase = 2 * kPi * std::fmod(L, 0.06) / 0.06;
  for (int k = 0; k < r.field->count; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(s.x[at(k)], s.grid_x[at(k)], 1e-5);
    EXPECT_NEAR(s.y[at(k)], s.grid_y[at(k)], 1e-5);
    EXPECT_NEAR(s.phase[at(k)], phase, 1e-5);
    EXPECT_FLOAT_EQ(s.amp[at(k)], s.ref_amp[at(k)]);  // the centred system is the reference
    if (k > 0) {
      const bool ordered =
          s.grid_x[at(k)] > s.grid_x[at(k - 1)] ||
          (s.grid_x[at(k)] == s.grid_x[at(k - 1)] && s.grid_y[at(k)] > s.grid_y[at(k - 1)]);
      EXPECT_TRUE(ordered);
    }
  }
  EXPECT_NEAR(r.field->illpow, r.field->refpow, 1e-9 * r.field->refpow);
}

TEST(ApertureField, TaperFollowsTheEdgeIlluminationRule) {
  // Relative to the space attenuation, the amplitude at distance rho from the
  // centre is 1 - (1 - 10^(-T/20)) (2 rho/D)^2 for T >= 0 (edge value 10^(-T/20)
  // at rho = D/2) and 10^(T/20 (2 rho/D)^2) for T < 0.
  struct Case {
    double T;
    std::function<double(double)> taper;  // of 2 rho / D
  };
  const Case cases[] = {
      {0, [](double) { return 1.0; }},
      {10, [](double e) { return 1 - (1 - std::pow(10, -0.5)) * e * e; }},
      {-10, [](double e) { return std::pow(10, -0.5 * e * e); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.T);
    ParameterTable p = field_table(kSymmetric, 12, c.T);
    ApertureSamples s;
    const FieldRun r = run(p, s);
    ASSERT_TRUE(r.field);
    const double F = p.par(103);
    for (int k = 0; k < r.field->count; ++k) {
      const double rho = radius(s, k);
      const double expected = c.taper(2 * rho / 32) / (1 + std::pow(rho / (2 * F), 2));
      EXPECT_NEAR(s.amp[at(k)], expected, kSingle * expected) << "ray " << k;
    }
  }
}

TEST(ApertureField, UniformIlluminationGivesTheDiffractionBeamWidth) {
  ParameterTable p = field_table(kSymmetric, 4, 0);
  ApertureSamples s;
  ASSERT_TRUE(run(p, s).field);
  const double u = 0.51 * 0.06 / 32;
  EXPECT_NEAR(p.par(124), 2 * std::asin(u) * 180 / kPi, 1e-6 * p.par(124));
}

TEST(ApertureField, SingleRayGridSamplesTheApertureCentre) {
  ParameterTable p = field_table(kOffset, 0);
  ApertureSamples s;
  const FieldRun r = run(p, s);
  ASSERT_TRUE(r.field);
  EXPECT_EQ(r.field->count, 1);
  EXPECT_EQ(s.grid_x[0], 0);
  EXPECT_EQ(s.grid_y[0], 0);
  EXPECT_NEAR(s.x[0], 0, 1e-6);
  EXPECT_NEAR(s.y[0], 0, 1e-6);
}

TEST(ApertureField, ReferenceModeDecidesOnlyWhetherTheReferenceReplacesTheAmplitude) {
  // A displaced subreflector spills rays past the rim of the offset dish.
  const auto field_in_mode = [](double m, ApertureSamples& s) {
    ParameterTable p = field_table(kOffset, 16, 12, m);
    p.par(10) = 0.3;
    return run(p, s);
  };
  ApertureSamples mode0, mode1, mode2, negative1;
  const FieldRun r0 = field_in_mode(0, mode0), r1 = field_in_mode(1, mode1),
                 r2 = field_in_mode(2, mode2), rn = field_in_mode(-1.7, negative1);
  ASSERT_TRUE(r0.field && r1.field && r2.field && rn.field);
  const int n = r0.field->count;
  int spilled = 0;
  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(mode0.ref_amp[at(k)], mode2.ref_amp[at(k)]);  // filled whatever the mode
    EXPECT_EQ(mode0.ref_amp[at(k)], mode1.ref_amp[at(k)]);
    EXPECT_EQ(mode0.amp[at(k)], mode2.amp[at(k)]);
    EXPECT_EQ(mode1.amp[at(k)], mode1.ref_amp[at(k)]);
    EXPECT_EQ(negative1.amp[at(k)], mode1.amp[at(k)]);
    if (mode0.amp[at(k)] == 0 && mode0.ref_amp[at(k)] > 0) ++spilled;
  }
  EXPECT_GT(spilled, 0);  // the replaced amplitudes include spilled rays
  EXPECT_EQ(r1.field->refpow, r0.field->refpow);
  EXPECT_EQ(r1.field->illpow, r0.field->illpow);
}

TEST(ApertureField, LateralOffsetsTurnThePhaseAwayFromTheOffset) {
  // The phase at the far end of the aperture towards the offset falls behind
  // the phase at the opposite end (the beam turns away from the offset).
  struct Case {
    params::ParamNo parameter;
    double offset;
  };
  const Case cases[] = {{20, 0.02}, {20, -0.02}, {21, 0.02}, {10, 0.004}, {11, -0.004}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "parameter " << c.parameter << " = " << c.offset);
    ParameterTable p = field_table(kSymmetric, 20);
    p.par(c.parameter) = c.offset;
    ApertureSamples s;
    const FieldRun r = run(p, s);
    ASSERT_TRUE(r.field);
    const bool along_x = c.parameter.number() % 10 == 0;
    const std::vector<core::Stored>& along = along_x ? s.grid_x : s.grid_y;
    const std::vector<core::Stored>& across = along_x ? s.grid_y : s.grid_x;
    int low = -1, high = -1;
    for (int k = 0; k < r.field->count; ++k) {
      if (across[at(k)] != 0) continue;
      if (low < 0 || along[at(k)] < along[at(low)]) low = k;
      if (high < 0 || along[at(k)] > along[at(high)]) high = k;
    }
    ASSERT_GE(low, 0);
    const double difference = std::remainder(s.phase[at(high)] - s.phase[at(low)], 2 * kPi);
    EXPECT_LT(difference * c.offset, 0);
    EXPECT_GT(std::abs(difference), 0.1);
    EXPECT_LT((along_x ? p.par(52) : p.par(53)) * c.offset, 0);
  }
}

TEST(ApertureField, RayThatMissesTheDishIsStoredAsSpilledAtItsGridPoint) {
  // Subreflector lowered 10 m and moved 5 m sideways: some rays pass below the
  // paraboloid. Uniform taper, so a ray's power is its space attenuation squared.
  ParameterTable p = field_table(kSymmetric, 16, 0);
  p.par(12) = -10;
  p.par(10) = 5;
  ApertureSamples s;
  const FieldRun r = run(p, s);
  ASSERT_TRUE(r.field);
  const rays::TraceSystem system = rays::trace_system(p);
  const double F = p.par(103);
  double missed_power = 0, L_min = 1e6, L_max = -1e6;
  int missed = 0;
  for (int k = 0; k < r.field->count; ++k) {
    const double x = s.grid_x[at(k)], y = s.grid_y[at(k)];
    const rays::RayResult ray = rays::RAYTRACE(system, std::hypot(x, y), std::atan2(y, x));
    if (ray.reaches_aperture) {
      L_min = std::min(L_min, ray.path);
      L_max = std::max(L_max, ray.path);
      continue;
    }
    ++missed;
    EXPECT_EQ(s.amp[at(k)], 0);
    EXPECT_EQ(s.x[at(k)], s.grid_x[at(k)]);
    EXPECT_EQ(s.y[at(k)], s.grid_y[at(k)]);
    missed_power += std::pow(1 / (1 + std::pow(radius(s, k) / (2 * F), 2)), 2);
  }
  ASSERT_GT(missed, 0);
  EXPECT_GE(p.par(141), 100 * missed_power / r.field->illpow * (1 - 1e-6));
  // The range is that of the rays that reached the plane; retraced from the
  // single-precision grid, the extreme paths agree to about 1e-6 of it.
  EXPECT_NEAR(p.par(150), L_max - L_min, 1e-5 * (L_max - L_min));
}

TEST(ApertureField, RefusesWithOneLineAndWritesNothing) {
  struct Case {
    const char* what;
    std::function<void(ParameterTable&)> edit;
    const char* starts;
    const char* names;
  };
  const Case cases[] = {
      {"zero diameter", [](ParameterTable& p) { p.par(0) = 0; },
       "  Design cannot be realised: check parameters 00 to 04 (", "00 to 04"},
      {"zero magnification",
       [](ParameterTable& p) {
         p.par(3) = 0;
         p.par(4) = 20;
       },
       "  Design cannot be realised: check parameters 00 to 04 (", "magnification"},
      {"zero wavelength", [](ParameterTable& p) { p.par(40) = 0; }, "  ", "parameter 40"},
      {"grid over capacity", [](ParameterTable& p) { p.par(30) = 178; }, "  ", "parameter 30"},
      {"huge grid", [](ParameterTable& p) { p.par(30) = 1e12; }, "  ", "at most 177"},
      {"negative grid", [](ParameterTable& p) { p.par(30) = -1; }, "  ", "parameter 30"},
      {"every ray blocked", [](ParameterTable& p) { p.par(30) = 0; }, "  ", "parameter 30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParameterTable p = field_table(kSymmetric, 8);
    c.edit(p);
    constexpr std::array<params::ParamNo, 10> kOutputs = {92,  124, 52,  53, 54,
                                                          134, 141, 150, 60, 103};
    for (params::ParamNo n : kOutputs) p.par(n) = 0.5;  // last good run
    const ParameterTable before = p;
    ApertureSamples s;
    s.amp[0] = 7;
    s.x[0] = 7;
    const FieldRun r = run(p, s);
    EXPECT_FALSE(r.field);
    EXPECT_THAT(r.console, ElementsAre(AllOf(StartsWith(c.starts), HasSubstr(c.names))));
    EXPECT_EQ(p.values(), before.values());
    EXPECT_EQ(s.amp[0], 7);
    EXPECT_EQ(s.x[0], 7);
  }
}

TEST(ApertureField, LargestGridThatAlwaysFitsIsTraced) {
  for (double D : {1.0, 32.0, 80.0}) {
    SCOPED_TRACE(D);
    EXPECT_LE(rays::field::grid_point_count(D, rays::kLargestRaysPerRadius),
              rays::kApertureCapacity);
    EXPECT_GT(rays::field::grid_point_count(D, rays::kLargestRaysPerRadius + 1),
              rays::kApertureCapacity);
  }
  ParameterTable p = field_table(kOffset, 177);
  ApertureSamples s;
  const FieldRun r = run(p, s);
  ASSERT_TRUE(r.field);
  EXPECT_GT(r.field->count, 98000);
  EXPECT_LE(r.field->count, rays::kApertureCapacity);
}

TEST(ApertureField, SteepRayBehindTheDishWritesTheDistanceWarning) {
  // Subreflector and feed lowered below the dish vertex, the feed a little
  // aside: the reflected rays run downwards with the dish behind them.
  ParameterTable p = field_table(kSymmetric, 2);
  p.par(12) = -20;
  p.par(22) = -40;
  p.par(20) = 0.1;
  ApertureSamples s;
  const FieldRun r = run(p, s);
  ASSERT_TRUE(r.field);
  ASSERT_FALSE(r.console.empty());
  // Free format: the negative distance as a double, then the 18-character
  // text; each grid point's note placed there, in grid order.
  long last_point = -1;
  for (const core::Note& note : r.notes) {
    const std::string& line = note.text;
    SCOPED_TRACE(line);
    ASSERT_THAT(line, EndsWith("\t- distance\t!!!!!!"));
    EXPECT_LT(std::stod(line.substr(0, line.size() - 18)), 0);
    if (note.grid_point) {
      EXPECT_GT(*note.grid_point, last_point);
      last_point = *note.grid_point;
    }
  }
  EXPECT_GE(last_point, 0) << "the grid points' warnings carry their place";
}

}  // namespace
