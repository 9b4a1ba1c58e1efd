#include "rays/raytrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "designs.h"
#include "support/parameter_settings.h"

namespace {

using params::ParameterTable;
using rays::RayResult;
using rays::RAYTRACE;
using rays_test::kOffset;
using rays_test::kSymmetric;
using rays_test::table_of;

constexpr double kExact = 1e-9;  // metres: properties of the ideal system, up to rounding

struct DesignPoint {
  double r, phi;
};

// The ray through (x, y) of the aperture plane, x measured from the axis.
RayResult trace_at(const ParameterTable& p, double x, double y) {
  return RAYTRACE(p, std::hypot(x, y), std::atan2(y, x));
}

TEST(RayTrace, UnperturbedSystemFocusesEveryRayOntoItsDesignPoint) {
  struct Case {
    rays_test::Design design;
    std::vector<DesignPoint> points;
  };
  // Offset points beyond r = 2f = 9.6 leave the subreflector upwards: the first
  // root lies behind the ray and the flat-ray distance is used.
  const Case cases[] = {
      {kSymmetric, {{0, 0}, {5, 0.3}, {15.9, 2.5}, {10, -1.2}, {3, 3.1415926535898}}},
      {kOffset, {{6.5, 0}, {1, 0.2}, {9.5, -0.4}, {11, 0}, {12.4, 0.1}}},
  };
  for (const Case& c : cases) {
    for (double pivot : {1.0, 0.0}) {
      const ParameterTable p = table_of(c.design, pivot);
      const double f = c.design.f, x_c = c.design.x_min + c.design.D / 2;
      const double a = p.par(110), two_c = 2 * p.par(111);
      for (const DesignPoint& d : c.points) {
        SCOPED_TRACE(testing::Message()
                     << c.design.name << " pivot " << pivot << " r " << d.r << " phi " << d.phi);
        const RayResult ray = RAYTRACE(p, d.r, d.phi);
        ASSERT_TRUE(ray.reaches_aperture);
        EXPECT_FALSE(ray.negative_distance);
        EXPECT_NEAR(ray.e_x, 0, kExact);
        EXPECT_NEAR(ray.e_y, 0, kExact);
        EXPECT_NEAR(ray.e_z, 1, kExact);
        const double x = d.r * std::cos(d.phi), y = d.r * std::sin(d.phi);
        EXPECT_NEAR(ray.x_a, x - x_c, kExact);
        EXPECT_NEAR(ray.y_a, y, kExact);
        EXPECT_NEAR(ray.x_d, x, kExact);
        EXPECT_NEAR(ray.y_d, y, kExact);
        EXPECT_NEAR(ray.rho_d, std::hypot(x - x_c, y), kExact);
        EXPECT_NEAR(ray.path, 2 * a + 2 * f + p.par(42), kExact);
        // The feed ray from the secondary focus meets the line from the prime
        // focus to the dish point at a point of the hyperboloid: its distances
        // from the two foci differ by 2a.
        EXPECT_NEAR(ray.u_x * y - ray.u_y * x, 0, kExact);  // in the plane of the design point
        if (d.r > 0) {
          const double z = d.r * d.r / (4 * f) - f;
          const double u_rho = ray.u_x * std::cos(d.phi) + ray.u_y * std::sin(d.phi);
          const double from_feed = two_c / (ray.u_z - u_rho * z / d.r);
          const double from_focus = from_feed * u_rho / d.r * std::hypot(d.r, z);
          EXPECT_NEAR(from_feed - from_focus, 2 * a, kExact);
        } else {
          EXPECT_NEAR(ray.u_z, 1, kExact);
        }
      }
    }
  }
}

TEST(RayTrace, YTiltTurnsAboutThePrimeFocusWhateverTheRotationCentre) {
  struct Case {
    double pivot, x_p, z_p;
  };
  const Case centres[] = {{1, 0, 0}, {-1, 0.7, -3}, {-1, -2, 4}};
  const DesignPoint points[] = {{6.5, 0}, {2, 0.7}, {10, -2}};
  for (params::ParamNo tilt : std::array<params::ParamNo, 2>{14, 13}) {
    ParameterTable focus = table_of(kOffset, 0);
    focus.par(tilt) = 0.3;
    for (const Case& c : centres) {
      ParameterTable moved = table_of(kOffset, c.pivot);
      if (c.pivot == -1) {
        moved.par(50) = c.x_p;
        moved.par(51) = c.z_p;
      }
      moved.par(tilt) = 0.3;
      for (const DesignPoint& d : points) {
        SCOPED_TRACE(testing::Message() << "parameter " << tilt << " centre " << c.x_p << ","
                                        << c.z_p << " r " << d.r);
        const RayResult a = RAYTRACE(focus, d.r, d.phi), b = RAYTRACE(moved, d.r, d.phi);
        const double difference = std::abs(a.path - b.path) + std::abs(a.x_a - b.x_a);
        if (tilt == 14) {
          EXPECT_LT(difference, 1e-10);
        } else {
          EXPECT_GT(difference, 1e-4);
        }
      }
    }
  }
}

TEST(RayTrace, LateralOffsetsTiltTheAperturePathAsTheEquivalentParaboloidPredicts) {
  // A lateral offset d of the feed displaces its image at the prime focus by
  // d/M, one of the subreflector by d(1 - 1/M); either turns the beam away from
  // the offset, so the path to the aperture plane falls towards it. The slope
  // is the beam-deviation factor times d/F (feed) or d(1 - 1/M)/f
  // (subreflector); the factor lies between 0.7 and 1 for these focal ratios.
  struct Case {
    params::ParamNo parameter;
    double offset, factor_lo, factor_hi;
  };
  const Case cases[] = {{20, 0.05, 0.95, 1.0}, {20, -0.05, 0.95, 1.0}, {21, 0.05, 0.95, 1.0},
                        {10, 0.05, 0.7, 1.0},  {10, -0.05, 0.7, 1.0},  {11, -0.05, 0.7, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "parameter " << c.parameter << " = " << c.offset);
    ParameterTable p = table_of(kSymmetric);
    p.par(c.parameter) = c.offset;
    const double q = kSymmetric.D / 4, M = p.par(104);
    const bool along_x = c.parameter.number() % 10 == 0;
    const RayResult ahead = along_x ? trace_at(p, q, 0) : trace_at(p, 0, q);
    const RayResult behind = along_x ? trace_at(p, -q, 0) : trace_at(p, 0, -q);
    const double slope = (ahead.path - behind.path) / (2 * q);
    const double image =
        c.parameter.number() >= 20 ? c.offset / p.par(103) : c.offset * (1 - 1 / M) / kSymmetric.f;
    EXPECT_GT(-slope / image, c.factor_lo);
    EXPECT_LT(-slope / image, c.factor_hi);
    const RayResult central = RAYTRACE(p, 0, 0);
    EXPECT_LT((along_x ? central.e_x : central.e_y) * c.offset, 0);
  }
}

TEST(RayTrace, SteepRayBehindTheDishReportsItsNegativeDistance) {
  // Subreflector and feed lowered below the dish vertex: the reflected ray
  // runs downwards and both roots lie behind it.
  ParameterTable p = table_of(kSymmetric);
  p.par(12) = -20;
  p.par(22) = -40;
  const RayResult ray = RAYTRACE(p, 5, 0.3);
  EXPECT_TRUE(ray.negative_distance);
  EXPECT_LT(ray.t, 0);
  EXPECT_TRUE(ray.reaches_aperture);
  EXPECT_TRUE(std::isfinite(ray.path));
}

TEST(RayTrace, RayThatMissesTheDishIsMarkedAndStaysFinite) {
  // Subreflector lowered 10 m and moved 5 m sideways: rays reflected away
  // from the axis pass below the paraboloid.
  ParameterTable p = table_of(kSymmetric);
  p.par(12) = -10;
  p.par(10) = 5;
  int missed = 0;
  for (int i = -15; i <= 15; ++i) {
    const RayResult ray = trace_at(p, i, 3);
    if (ray.reaches_aperture) continue;
    ++missed;
    for (double v : {ray.x_d, ray.y_d, ray.e_x, ray.e_y, ray.e_z, ray.rho_d, ray.x_a, ray.y_a,
                     ray.path, ray.u_x, ray.u_y, ray.u_z, ray.t}) {
      EXPECT_TRUE(std::isfinite(v));
    }
    EXPECT_NEAR(std::hypot(ray.u_x, ray.u_y, ray.u_z), 1, kExact);
  }
  EXPECT_GT(missed, 0);
}

TEST(RayTrace, SystemReadOnceTracesAsTheTableDoes) {
  ParameterTable p = table_of(kOffset);
  p.par(10) = 0.01;
  p.par(13) = 0.4;
  p.par(14) = -0.2;
  p.par(21) = 0.02;
  p.par(22) = -0.03;
  const rays::TraceSystem s = rays::trace_system(p);
  const RayResult a = RAYTRACE(s, 7, 0.2), b = RAYTRACE(p, 7, 0.2);
  EXPECT_EQ(a.path, b.path);
  EXPECT_EQ(a.x_a, b.x_a);
  EXPECT_EQ(a.e_y, b.e_y);
}

}  // namespace
