/*
 * Tests the feed-array aperture field, from the array size packed into parameter 30 to the field
 * that AMPLITUDES builds from a feed table. run_array types the dialogue's lines into
 * define_feed_array and then runs AMPLITUDES. It gathers the dialogue's records, the field's notes
 * and any refusal line, in that order, into one console list. single_field runs the single-feed
 * AMPLITUDE on a copy of the same table, so each array result can be checked against the
 * single-feed field or against rays retraced here with trace_system and RAYTRACE.
 */
#include "rays/feed_array_field.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/numeric.h"
#include "designs.h"
#include "rays/field_steps.h"
#include "rays/raytrace.h"
#include "rays/single_feed_field.h"
#include "rays/traced_grid.h"
#include "typed_lines.h"

namespace {

using params::ParameterTable;
using rays::ApertureField;
using rays::ApertureSamples;
using rays::ArraySize;
using rays::FeedTable;
using rays_test::kOffset;
using rays_test::kSymmetric;
using rays_test::table_of;
using ::testing::HasSubstr;

constexpr double kPi = core::kPi;
constexpr double kSingle = 2e-6;  // relative rounding of the single-precision arrays

// Turns a loop counter into an index for the sample arrays, which take std::size_t.
std::size_t at(int k) { return static_cast<std::size_t>(k); }

TEST(ArraySize, ParameterThirtyCarriesRowsAndColumnsInItsDecimals) {
  // One decoding: the value of parameter 30 and the column and row counts it must give.
  struct Case {
    double code;
    int nx, ny;
  };
  // The first two decimals give nx and the next two ny. 20.0507 gives 5 x 7, and a zero second
  // pair copies the first, so 20.05 gives 5 x 5. Pairs above 31 are held at 31, so 20.0540 gives 5
  // x 31. The sign is ignored: -3.0203 gives 2 x 3.
  const Case cases[] = {
      {20.0507, 5, 7}, {20.05, 5, 5},   {20.99, 31, 31},  {-3.0203, 2, 3},
      {0.1, 10, 10},   {20.0003, 0, 3}, {12.0131, 1, 31}, {7.3199, 31, 31},
      {20, 0, 0},      {20.0302, 3, 2}, {20.0540, 5, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const ArraySize size = rays::array_size(c.code);
    EXPECT_EQ(size.nx, c.nx);
    EXPECT_EQ(size.ny, c.ny);
  }
}

TEST(ArraySize, TheRewriteKeepsWholePartAndSignAndDecodesToTheSameSize) {
  // array_code replaces only the four decimals, so 20.05 with 3 x 4 becomes 20.0304 and 177.5 with
  // 1 x 1 becomes 177.0101.
  EXPECT_NEAR(rays::array_code(20.0507, {5, 7}), 20.0507, 1e-8);
  EXPECT_NEAR(rays::array_code(-3.0203, {2, 3}), -3.0203, 1e-8);
  EXPECT_NEAR(rays::array_code(20.05, {3, 4}), 20.0304, 1e-8);
  EXPECT_NEAR(rays::array_code(177.5, {1, 1}), 177.0101, 1e-8);
  // Every size from 1 x 1 to 31 x 31 must survive the rewrite and decode, with a fractional whole
  // part of either sign.
  for (double whole : {0.5, 20.5, -177.5}) {
    for (int nx = 1; nx <= 31; ++nx) {
      for (int ny = 1; ny <= 31; ++ny) {
        const ArraySize back = rays::array_size(rays::array_code(whole, {nx, ny}));
        ASSERT_EQ(back.nx, nx) << whole << " " << nx << " x " << ny;
        ASSERT_EQ(back.ny, ny) << whole << " " << nx << " x " << ny;
      }
    }
  }
}

// One feed of an array: its offsets, amplitude and phase. The defaults are a centred feed of
// amplitude 1 and phase 0.
struct Feed {
  double x = 0, y = 0, z = 0, amp = 1, phase = 0;
};

// Fills the first feeds.size() entries of each column. The remaining entries keep the values of a
// default FeedTable.
FeedTable table_of_feeds(const std::vector<Feed>& feeds) {
  FeedTable t;
  t.definitions = 1;  // defined: the dialogue offers edits, and ENTER keeps the table
  for (std::size_t q = 0; q < feeds.size(); ++q) {
    t.x[q] = feeds[q].x;
    t.y[q] = feeds[q].y;
    t.z[q] = feeds[q].z;
    t.amp[q] = feeds[q].amp;
    t.phase[q] = feeds[q].phase;
  }
  return t;
}

using rays_test::field_table;

struct FieldRun {
  std::optional<ApertureField> field;
  std::vector<std::string> console;  // the dialogue's records, the notes, the refusal line
};

// The feed-array dialogue on the typed lines, then the field, as the console
// program runs them.
FieldRun run_array(ParameterTable& p, ApertureSamples& samples, FeedTable& feeds,
                   std::vector<std::string> typed = {""},
                   const params::BaseName& base = params::BaseName{}) {
  // The dialogue takes its lines from this list. The default single empty line answers the first
  // prompt with ENTER.
  rays_test::TypedLines lines(std::move(typed));
  format::RecordBuffer console(81);
  // Every caller expects a table that is left defined. A dialogue that ends any other way fails
  // the test but still runs the field.
  EXPECT_EQ(rays::define_feed_array(p, feeds, base, lines.source(), console),
            rays::FeedDialogueEnd::Defined);
  format::NoteSink notes;
  const auto outcome = rays::AMPLITUDES(p, samples, feeds, notes);
  // The dialogue's records come first, then the notes and last the refusal. The refusal tests
  // depend on this order to find the refusal at index 2.
  FieldRun r{{}, console.lines};
  for (const core::Note& n : notes.notes()) r.console.push_back(n.text);
  if (const auto* refusal = std::get_if<core::Refusal>(&outcome)) {
    r.console.push_back(refusal->line);
  } else {
    r.field = std::get<ApertureField>(outcome);
  }
  return r;
}

// The single-feed field, nullopt when refused; the notes' texts into `lines`.
std::optional<ApertureField> single_field(ParameterTable& p, ApertureSamples& samples,
                                          std::vector<std::string>& lines) {
  format::NoteSink notes;
  const auto outcome = rays::AMPLITUDE(p, samples, notes);
  for (const core::Note& n : notes.notes()) lines.push_back(n.text);
  if (std::holds_alternative<core::Refusal>(outcome)) return std::nullopt;
  return std::get<ApertureField>(outcome);
}

// With a 1 x 1 array of one centred feed of amplitude 1, the array field must equal the
// single-feed field point for point. The cases cover spillover past the rim, rays missing the
// dish, and a Gaussian taper with stored reference amplitudes.
TEST(FeedArrayField, ASingleCentredFeedReproducesTheSingleFeedField) {
  struct Case {
    const char* what;
    rays_test::Design design;
    int N;
    double T;
    std::function<void(ParameterTable&)> edit;
  };
  const Case cases[] = {
      {"offset dish spilling past its rim", kOffset, 16, 12,
       [](ParameterTable& p) {
         p.par(10) = 0.3;
         p.par(20) = 0.02;
         p.par(22) = -0.01;
       }},
      {"rays missing the dish", kSymmetric, 16, 0,
       [](ParameterTable& p) {
         p.par(12) = -10;
         p.par(10) = 5;
       }},
      {"Gaussian taper, reference amplitudes stored", kSymmetric, 10, -10,
       [](ParameterTable& p) {
         p.par(21) = 0.03;
         p.par(43) = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParameterTable single = field_table(c.design, c.N, c.T);
    c.edit(single);
    ParameterTable array = single;
    // Keeps the whole part N of parameter 30 and adds the 1 x 1 array code.
    array.par(30) = c.N + 0.0101;
    ApertureSamples s1, s2;
    FeedTable feeds = table_of_feeds({Feed{}});
    std::vector<std::string> console;
    const std::optional<ApertureField> f1 = single_field(single, s1, console);
    const FieldRun r2 = run_array(array, s2, feeds);
    ASSERT_TRUE(f1 && r2.field);
    ASSERT_EQ(r2.field->count, f1->count);
    int lit = 0;
    for (int k = 0; k < f1->count; ++k) {
      SCOPED_TRACE(k);
      const std::size_t i = at(k);
      // Grid coordinates and positions must match exactly. The amplitude may differ only by the
      // rounding of the single-precision arrays.
      ASSERT_EQ(s2.grid_x[i], s1.grid_x[i]);
      ASSERT_EQ(s2.grid_y[i], s1.grid_y[i]);
      EXPECT_EQ(s2.x[i], s1.x[i]);
      EXPECT_EQ(s2.y[i], s1.y[i]);
      EXPECT_EQ(s2.ref_amp[i], s1.ref_amp[i]);
      EXPECT_NEAR(s2.amp[i], s1.amp[i], kSingle * s1.amp[i]);
      // Unlit points carry no phase to compare.
      if (s1.amp[i] == 0) continue;
      ++lit;
      // Phases are compared modulo 2 pi. The array field must also keep its own phases within
      // (-pi, pi].
      EXPECT_NEAR(std::remainder(s2.phase[i] - s1.phase[i], 2 * kPi), 0, 1e-5);
      EXPECT_GT(s2.phase[i], -kPi - 1e-6);
      EXPECT_LE(s2.phase[i], kPi + 1e-6);
    }
    // More than half the points must be lit, so that the phase checks cover most of the grid.
    EXPECT_GT(lit, f1->count / 2);
    EXPECT_NEAR(r2.field->illpow, f1->illpow, 1e-12 * f1->illpow);
    EXPECT_NEAR(r2.field->refpow, f1->refpow, 1e-12 * f1->refpow);
    // Apart from parameter 30, the field must leave every parameter as the single-feed field does,
    // to 1e-9 relative.
    for (int i = 0; i < params::kParameterCount; ++i) {
      if (params::number_of(i) == 30) continue;
      EXPECT_NEAR(array[i], single[i], 1e-9 * (1 + std::abs(single[i]))) << params::number_of(i);
    }
    // Parameter 30 comes back with the same code it was given.
    EXPECT_NEAR(array.par(30), c.N + 0.0101, 1e-8);
  }
}

// The tracer's warning of a negative distance comes once per ray, in grid
// order, as from the single-feed field.
TEST(FeedArrayField, WarnsOfEveryNegativeDistanceInGridOrder) {
  // A lowered subreflector and feed make rays run behind the dish, as in the tracer's
  // negative-distance test.
  ParameterTable single = field_table(kSymmetric, 16);
  single.par(12) = -20;
  single.par(22) = -40;
  single.par(20) = 0.1;
  ParameterTable array = single;
  array.par(30) = 16.0101;
  // Keeps only the lines that mention a distance, in the order they were written.
  const auto warnings = [](const std::vector<std::string>& lines) {
    std::vector<std::string> w;
    for (const std::string& line : lines) {
      if (line.find("distance") != std::string::npos) w.push_back(line);
    }
    return w;
  };
  ApertureSamples s1, s2;
  std::vector<std::string> console;
  ASSERT_TRUE(single_field(single, s1, console));
  FeedTable feeds = table_of_feeds({Feed{}});
  const FieldRun r = run_array(array, s2, feeds);
  ASSERT_TRUE(r.field);
  const std::vector<std::string> want = warnings(console);
  EXPECT_GT(want.size(), 2u);  // the central ray's and those of grid points
  // The array field must give the same warnings in the same order, with none repeated or missed.
  EXPECT_EQ(warnings(r.console), want);
}

TEST(FeedArrayField, EachGridPointSumsTheFeedsRaysAsComplexFields) {
  // An offset dish with a 2 x 1 array and shared feed offsets and tilt, so that each feed's own
  // offset adds to common ones.
  ParameterTable p = field_table(kOffset, 8.0201);
  p.par(20) = 0.02;
  p.par(21) = -0.01;
  p.par(22) = 0.005;
  p.par(13) = 0.2;
  const double common[] = {p.par(20), p.par(21), p.par(22)};
  // Two feeds with different offsets, amplitudes 1 and 3, and a phase on the first.
  const std::vector<Feed> feeds = {{0.01, 0, 0, 1, 0.3}, {0, -0.02, 0.01, 3, 0}};
  FeedTable table = table_of_feeds(feeds);
  ApertureSamples s;
  const FieldRun r = run_array(p, s, table);
  ASSERT_TRUE(r.field);
  EXPECT_EQ(p.par(20), common[0]);  // the feed offsets are left as they were
  EXPECT_EQ(p.par(21), common[1]);
  EXPECT_EQ(p.par(22), common[2]);

  const rays::field::Setup setup = rays::field::setup(p);
  std::vector<rays::TraceSystem> systems;
  for (const Feed& f : feeds) {
    // Each feed is traced through the common system with that feed's offsets added, which is how
    // the expected values are built.
    rays::TraceSystem system = rays::trace_system(p);
    system.dx_f += f.x;
    system.dy_f += f.y;
    system.dz_f += f.z;
    systems.push_back(system);
  }
  ASSERT_GT(r.field->count, 100);
  int spilled = 0;
  for (int k = 0; k < r.field->count; ++k) {
    SCOPED_TRACE(k);
    const double x = s.grid_x[at(k)], y = s.grid_y[at(k)];
    // The design point is measured from the dish axis, so x_c is added to the grid x.
    const double r_design = std::hypot(x + setup.x_c, y);
    const double phi = std::atan2(y, x + setup.x_c);
    const double lit = rays::field::illumination(setup, x, y, r_design).amplitude;
    std::complex<double> sum;
    double x_a = 0, y_a = 0;
    bool spills = false;  // judged by the last feed's ray
    for (std::size_t q = 0; q < feeds.size(); ++q) {
      const rays::RayResult ray = rays::RAYTRACE(systems[q], r_design, phi);
      ASSERT_TRUE(ray.reaches_aperture);
      spills = ray.rho_d > setup.D / 2;
      // Each feed's path phase plus its own phase, weighted by the illumination and the feed
      // amplitude, adds to a complex sum.
      const double psi = rays::field::phase_of(ray.path, setup.lambda) + feeds[q].phase;
      sum += lit * feeds[q].amp * std::polar(1.0, psi);
      // The expected position weights each feed's aperture point by its amplitude over the
      // amplitude sum of 4. Here that gives weights 1/4 and 3/4.
      x_a += ray.x_a * feeds[q].amp / 4;
      y_a += ray.y_a * feeds[q].amp / 4;
    }
    // Retraced from the single-precision grid: positions agree to about 1e-6 m,
    // phases to 2 pi 1e-6 / lambda.
    EXPECT_NEAR(s.x[at(k)], x_a, 1e-5);
    EXPECT_NEAR(s.y[at(k)], y_a, 1e-5);
    // The stored phase is that of the complex sum, compared modulo 2 pi.
    EXPECT_NEAR(std::remainder(s.phase[at(k)] - std::arg(sum), 2 * kPi), 0, 1e-3);
    if (spills) {
      ++spilled;
      // A spilling point stays in the grid with amplitude 0. Its position and phase are still
      // checked above.
      EXPECT_EQ(s.amp[at(k)], 0);
      continue;
    }
    // For these two feeds the expected amplitude is the modulus of the sum over 2.
    EXPECT_NEAR(s.amp[at(k)], std::abs(sum) / 2, 1e-4 * std::abs(sum));
    EXPECT_EQ(s.ref_amp[at(k)], 1);  // more than one feed: reference amplitude 1
  }
  // At least one point must spill, so that the zero-amplitude branch is tested.
  EXPECT_GT(spilled, 0);
}

TEST(FeedArrayField, TwoFeedsInAntiphaseCancelAndInPhaseAddUp) {
  // The reference is the single-feed field of the same grid, with no array code.
  ParameterTable base = field_table(kSymmetric, 12);
  ApertureSamples one;
  std::vector<std::string> console;
  const std::optional<ApertureField> single = single_field(base, one, console);
  ASSERT_TRUE(single);
  for (double phase : {0.0, kPi}) {
    SCOPED_TRACE(phase);
    ParameterTable p = field_table(kSymmetric, 12.0201);
    FeedTable feeds = table_of_feeds({Feed{}, Feed{0, 0, 0, 1, phase}});
    ApertureSamples s;
    const FieldRun r = run_array(p, s, feeds);
    ASSERT_TRUE(r.field);
    ASSERT_EQ(r.field->count, single->count);
    for (int k = 0; k < r.field->count; ++k) {
      // Two equal feeds in phase give (1 + 1) / 2 of the single amplitude, so the expected value
      // is the single-feed amplitude itself. A phase of pi cancels them to zero.
      const double want = phase == 0 ? one.amp[at(k)] : 0.0;
      // The small absolute term lets the cancelled points pass where the single amplitude is also
      // zero.
      ASSERT_NEAR(s.amp[at(k)], want, kSingle * one.amp[at(k)] + 1e-12) << k;
    }
  }
}

TEST(FeedArrayField, AGridPointIsDroppedWhenTheSecondFeedsRayIsBlocked) {
  // The second feed, well aside, sees the shadow of the subreflector moved.
  ParameterTable p = field_table(kSymmetric, 20.0201);
  const std::vector<Feed> feeds = {Feed{}, Feed{0.3, 0, 0, 1, 0}};
  FeedTable table = table_of_feeds(feeds);
  ApertureSamples s;
  const FieldRun r = run_array(p, s, table);
  ASSERT_TRUE(r.field);

  // Retrace the grid exactly as the loop does and keep the points where
  // neither ray falls into the blockage disc.
  const rays::field::Setup setup = rays::field::setup(p);
  // The second system differs from the first only by the second feed's 0.3 m offset along x.
  rays::TraceSystem first = rays::trace_system(p), second = first;
  second.dx_f += 0.3;
  const auto blocked = [&](const rays::TraceSystem& system, double x, double y, double r_design,
                           double phi) {
    const rays::RayResult ray = rays::RAYTRACE(system, r_design, phi);
    // A ray that reaches the aperture is judged at its aperture point. Any other ray is judged at
    // its grid point.
    return rays::field::blocked(setup, ray.reaches_aperture ? ray.x_a : x,
                                ray.reaches_aperture ? ray.y_a : y);
  };
  // The path range takes in the rays traced before a point is dropped.
  double L_min = 1e6, L_max = -1e6;
  const auto add_path = [&](const rays::TraceSystem& system, double r_design, double phi) {
    const rays::RayResult ray = rays::RAYTRACE(system, r_design, phi);
    if (!ray.reaches_aperture) return;
    L_min = std::min(L_min, ray.path);
    L_max = std::max(L_max, ray.path);
  };
  std::vector<std::pair<float, float>> kept;
  int dropped_by_second = 0;
  // The same scan as the field: rows from -N to N, each trimmed to the points inside the diameter.
  for (int i = -setup.N; i <= setup.N; ++i) {
    const double x = i * setup.h;
    const int M = rays::field::row_half_count(setup.D, setup.h, x);
    for (int j = -M; j <= M; ++j) {
      const double y = j * setup.h;
      const double r_design = std::sqrt((x + setup.x_c) * (x + setup.x_c) + y * y);
      // The centre point gets phi 0 directly.
      const double phi = r_design == 0 ? 0 : std::atan2(y, x + setup.x_c);
      // A point blocked for the first feed is dropped before the second feed's ray is traced. Its
      // paths then never reach the range.
      if (blocked(first, x, y, r_design, phi)) continue;
      add_path(first, r_design, phi);
      if (blocked(second, x, y, r_design, phi)) {
        ++dropped_by_second;
        continue;
      }
      add_path(second, r_design, phi);
      kept.emplace_back(static_cast<float>(x), static_cast<float>(y));
    }
  }
  ASSERT_GT(dropped_by_second, 0);
  // Parameter 150 must hold exactly the spread of the paths traced before points were dropped.
  EXPECT_EQ(p.par(150), L_max - L_min);
  ASSERT_EQ(r.field->count, static_cast<int>(kept.size()));
  for (int k = 0; k < r.field->count; ++k) {
    // The field stores grid coordinates in single precision, so the kept points are rounded to
    // float before the exact comparison.
    EXPECT_EQ(s.grid_x[at(k)], kept[at(k)].first) << k;
    EXPECT_EQ(s.grid_y[at(k)], kept[at(k)].second) << k;
  }
}

TEST(FeedArrayField, RefusesWithOneLineAndKeepsOnlyTheRewrittenParameter30) {
  struct Case {
    const char* what;
    double code;
    std::vector<Feed> feeds;
    std::function<void(ParameterTable&)> edit;
    const char* names;
  };
  // The cases that need no parameter change use this no-op edit.
  const auto none = [](ParameterTable&) {};
  // Each case fails a different check: a 0 x 3 array, amplitudes that cancel, an unrealisable
  // design, a zero wavelength, a grid whole part of 178, and a grid whole part of 0.
  const Case cases[] = {
      {"no feeds", 8.0003, {Feed{}}, none, "no feeds"},
      {"amplitudes summing to zero",
       8.0201,
       {Feed{}, Feed{0.01, 0, 0, -1, 0}},
       none,
       "sum to zero"},
      {"zero diameter",
       8.0101,
       {Feed{}},
       [](ParameterTable& p) { p.par(0) = 0; },
       "Design cannot be realised"},
      {"zero wavelength",
       8.0101,
       {Feed{}},
       [](ParameterTable& p) { p.par(40) = 0; },
       "parameter 40"},
      {"grid over capacity", 178.0101, {Feed{}}, none, "parameter 30"},
      {"every ray blocked", 0.0101, {Feed{}}, none, "Every ray is blocked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParameterTable p = field_table(kSymmetric, c.code);
    c.edit(p);
    const ParameterTable before = p;
    FeedTable feeds = table_of_feeds(c.feeds);
    ApertureSamples s;
    // Marks the first sample, to show that a refused field writes no samples.
    s.amp[0] = 7;
    s.x[0] = 7;
    const FieldRun r = run_array(p, s, feeds);
    EXPECT_FALSE(r.field);
    ASSERT_EQ(r.console.size(), 3u);  // the dialogue's two records, then the refusal
    // The refusal line names what was wrong.
    EXPECT_THAT(r.console[2], HasSubstr(c.names));
    for (int i = 0; i < params::kParameterCount; ++i) {
      if (params::number_of(i) == 30) continue;
      EXPECT_EQ(p[i], before[i]) << params::number_of(i);
    }
    // Even when refused, parameter 30 is rewritten from the size it decodes to. For example,
    // 8.0003 gives back the code of 0 x 3.
    EXPECT_EQ(p.par(30), rays::array_code(c.code, rays::array_size(c.code)));
    EXPECT_EQ(s.amp[0], 7);
    EXPECT_EQ(s.x[0], 7);
  }
}

TEST(FeedArrayField, AnArrayReadFromAFileSetsItsSizeInParameter30) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("kavrel_array_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(dir);
  // A file holding one row of three feeds with amplitudes 1, 2 and 1.
  std::ofstream(dir / "row.txt") << "Array size 1 3\nhead\nX   -0.01 0 0.01\nY    0 0 0\n"
                                    "Z    0 0 0\nA    1 2 1\nP    0 0 0\n";
  std::ofstream(dir / "zero.txt") << "Array size 1 2\nhead\nX    0 0\nY    0 0\n"
                                     "Z    0 0\nA    1 -1\nP    0 0\n";
  params::BaseName base;
  // The prefix length covers the directory and its slash, so a typed name is looked up in that
  // directory.
  base.write_from(1, dir.string() + "/RT80_.ps");
  base.prefix_length = static_cast<int>(dir.string().size()) + 1;

  ParameterTable p = field_table(kSymmetric, 8.0505);
  FeedTable feeds;
  ApertureSamples s;
  // With no definition made yet, the dialogue asks for a file name at once.
  EXPECT_TRUE(run_array(p, s, feeds, {"row.txt"}, base).field);
  // The 5 x 5 code is replaced by the file's 1 x 3, and the whole part 8 is kept.
  EXPECT_NEAR(p.par(30), 8.0103, 1e-8);
  EXPECT_EQ(feeds.amp[1], 2);

  // A refused table keeps the size it was read with, so the next call reads
  // the table the same way.
  ParameterTable q = field_table(kSymmetric, 8.0505);
  // "A" starts the definition again on the table just read. zero.txt holds amplitudes 1 and -1,
  // which sum to zero, so the field is refused.
  const FieldRun refused = run_array(q, s, feeds, {"A", "zero.txt"}, base);
  EXPECT_FALSE(refused.field);
  // The refused run still leaves the 1 x 2 size read from zero.txt.
  EXPECT_NEAR(q.par(30), 8.0102, 1e-8);
  std::filesystem::remove_all(dir);
}

}  // namespace
