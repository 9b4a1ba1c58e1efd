// The aperture field traced on two threads against the same field traced on
// the calling thread alone: every array, sum, parameter and console record
// must come out the same bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "designs.h"
#include "geometry/geometry.h"
#include "params/table_display.h"
#include "rays/feed_array.h"
#include "rays/feed_array_field.h"
#include "rays/single_feed_field.h"

namespace {

using params::ParameterTable;
using rays::ApertureField;
using rays::ApertureSamples;

struct FieldRun {
  std::optional<ApertureField> field;
  ParameterTable p;
  std::vector<std::string> console;
};

// The field or nothing; the notes' texts, then the refusal line.
template <typename Outcome>
void take(const Outcome& outcome, format::NoteSink& notes, FieldRun& r) {
  for (const core::Note& n : notes.notes()) r.console.push_back(n.text);
  if (const auto* refusal = std::get_if<core::Refusal>(&outcome)) {
    r.console.push_back(refusal->line);
  } else {
    r.field = std::get<ApertureField>(outcome);
  }
}

FieldRun run(const ParameterTable& start, ApertureSamples& samples,
             rays::SingleFeedWorkspace* work) {
  FieldRun r{std::nullopt, start, {}};
  format::NoteSink notes;
  take(rays::AMPLITUDE(r.p, samples, notes, work), notes, r);
  return r;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_bits(const std::vector<core::Stored>& a, const std::vector<core::Stored>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}

ParameterTable defaults() {
  ParameterTable p;
  params::load_defaults(p);
  geometry::recompute_aperture_height(p);
  return p;
}

ParameterTable perturbed(const rays_test::Design& d, double N,
                         const std::function<void(ParameterTable&)>& change) {
  ParameterTable p = rays_test::table_of(d);
  p.par(30) = N;
  p.par(41) = 12;
  p.par(43) = 2;
  change(p);
  return p;
}

// The field traced with a workspace against the same field traced alone.
void expect_same(const FieldRun& two, const FieldRun& one, const ApertureSamples& parallel,
                 const ApertureSamples& serial) {
  ASSERT_TRUE(one.field && two.field);
  ASSERT_GE(one.field->count, rays::kParallelRays);
  EXPECT_EQ(two.field->count, one.field->count);
  EXPECT_TRUE(same_bits(two.field->refpow, one.field->refpow));
  EXPECT_TRUE(same_bits(two.field->illpow, one.field->illpow));
  for (int k = 0; k < 80; ++k)
    ASSERT_TRUE(same_bits(two.p[k], one.p[k])) << "parameter index " << k;
  EXPECT_TRUE(same_bits(parallel.x, serial.x));
  EXPECT_TRUE(same_bits(parallel.y, serial.y));
  EXPECT_TRUE(same_bits(parallel.amp, serial.amp));
  EXPECT_TRUE(same_bits(parallel.phase, serial.phase));
  EXPECT_TRUE(same_bits(parallel.grid_x, serial.grid_x));
  EXPECT_TRUE(same_bits(parallel.grid_y, serial.grid_y));
  EXPECT_TRUE(same_bits(parallel.ref_amp, serial.ref_amp));
  EXPECT_EQ(two.console, one.console);
}

TEST(TracedGrid, TwoThreadsGiveTheSameBitsAsOne) {
  const struct {
    const char* name;
    ParameterTable p;
    bool spills, warns;
  } cases[] = {
      {"defaults", defaults(), false, false},
      {"rays past the rim",
       perturbed(rays_test::kOffset, 16, [](ParameterTable& p) { p.par(10) = 0.3; }), true, false},
      {"rays that miss the dish",
       perturbed(rays_test::kSymmetric, 16,
                 [](ParameterTable& p) {
                   p.par(12) = -10;
                   p.par(10) = 5;
                 }),
       true, false},
      {"negative distances",
       perturbed(rays_test::kSymmetric, 16,
                 [](ParameterTable& p) {
                   p.par(12) = -20;
                   p.par(22) = -40;
                   p.par(20) = 0.1;
                 }),
       false, true},
  };
  rays::WorkerPool pool(2);
  rays::SingleFeedWorkspace work(pool);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ApertureSamples serial, parallel;
    const FieldRun one = run(c.p, serial, nullptr);
    for (int repeat = 0; repeat < 3; ++repeat) {  // the second and third reuse the storage
      expect_same(run(c.p, parallel, &work), one, parallel, serial);
    }
    if (c.spills) {
      EXPECT_GT(one.p.par(141), 0);
    }
    if (c.warns) {
      EXPECT_FALSE(one.console.empty());
    }
  }
}

// The workspace keeps the subreflector hits of the last grid and traces a
// changed feed over them; any change of the subreflector or the grid must
// find them again.
TEST(TracedGrid, KeptSubreflectorHitsFollowEveryChangeThatMovesThem) {
  const struct {
    const char* name;
    std::function<void(ParameterTable&)> change;
  } steps[] = {
      {"start", [](ParameterTable&) {}},
      {"feed along the axis", [](ParameterTable& p) { p.par(22) = 0.05; }},
      {"feed sideways", [](ParameterTable& p) { p.par(20) = 0.03; }},
      {"subreflector sideways", [](ParameterTable& p) { p.par(10) = 0.02; }},
      {"subreflector along the axis", [](ParameterTable& p) { p.par(12) = -0.04; }},
      {"subreflector tilted", [](ParameterTable& p) { p.par(13) = 0.4; }},
      {"subreflector tilted the other way", [](ParameterTable& p) { p.par(14) = -0.3; }},
      {"another rotation centre", [](ParameterTable& p) { p.par(44) = 0; }},
      {"a finer grid", [](ParameterTable& p) { p.par(30) = 21; }},
      {"another dish", [](ParameterTable& p) { p.par(2) = 60; }},
      {"the feed back", [](ParameterTable& p) { p.par(22) = 0; }},
  };
  rays::WorkerPool pool(2);
  rays::SingleFeedWorkspace work(pool);
  ParameterTable p = perturbed(rays_test::kOffset, 20, [](ParameterTable&) {});
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(p);
    ApertureSamples serial, parallel;
    const FieldRun one = run(p, serial, nullptr);
    expect_same(run(p, parallel, &work), one, parallel, serial);
  }
}

// Each tracing input changed alone, from a workspace whose kept hits have
// been moved aside: a field that came from the kept hits cannot pass for a
// fresh trace. Every input but the feed offsets must find the hits again
// (a sign of zero is a change); the feed offsets alone must trace over the
// kept hits, and without the poison give the same bits as a fresh trace.
TEST(TracedGrid, OnlyTheFeedOffsetsReuseTheKeptSubreflectorHits) {
  const struct {
    const char* name;
    params::ParamNo number;
    double value;
    bool reuses;
  } changes[] = {
      {"dish diameter", 0, 12.5, false},
      {"dish offset", 1, 0.6, false},
      {"focal length", 2, 5, false},
      {"subreflector size", 3, 0.95, false},
      {"secondary focus", 4, 0.35, false},
      {"subreflector sideways", 10, 0.02, false},
      {"subreflector across", 11, 0.01, false},
      {"subreflector along the axis", 12, -0.03, false},
      {"subreflector x-tilt", 13, 0.4, false},
      {"subreflector x-tilt of -0", 13, -0.0, false},
      {"subreflector y-tilt", 14, -0.3, false},
      {"grid", 30, 21, false},
      {"aperture plane", 42, -4.4, false},
      {"rotation centre", 44, 0, false},
      {"feed sideways", 20, 0.03, true},
      {"feed across", 21, -0.02, true},
      {"feed along the axis", 22, 0.05, true},
  };
  rays::WorkerPool pool(2);
  const ParameterTable start = perturbed(rays_test::kOffset, 20, [](ParameterTable&) {});
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    ParameterTable changed = start;
    changed.par(c.number) = c.value;
    ApertureSamples fresh_samples, kept_samples, start_samples;
    const FieldRun fresh = run(changed, fresh_samples, nullptr);

    rays::SingleFeedWorkspace clean(pool);
    run(start, start_samples, &clean);
    expect_same(run(changed, kept_samples, &clean), fresh, kept_samples, fresh_samples);

    rays::SingleFeedWorkspace poisoned(pool);
    run(start, start_samples, &poisoned);
    for (rays::SubreflectorHit& hit : poisoned.hits) hit.x += 0.001;
    const FieldRun kept = run(changed, kept_samples, &poisoned);
    if (c.reuses) {
      EXPECT_FALSE(same_bits(kept_samples.x, fresh_samples.x));
    } else {
      expect_same(kept, fresh, kept_samples, fresh_samples);
    }
  }
}

// A NaN among the inputs equals itself bit for bit: the hits it gave are
// kept, as a fresh trace would give the same NaNs again.
TEST(TracedGrid, KeptHitsInputsCompareByTheirBits) {
  const ParameterTable p = perturbed(rays_test::kOffset, 20, [](ParameterTable&) {});
  const rays::field::Setup s = rays::field::setup(p);
  rays::TraceSystem nan = rays::trace_system(p);
  nan.alpha_x = std::nan("");
  rays::TraceSystem negative_zero = rays::trace_system(p);
  negative_zero.dy_s = -0.0;
  EXPECT_EQ(rays::hit_inputs(s, nan), rays::hit_inputs(s, nan));
  EXPECT_NE(rays::hit_inputs(s, negative_zero), rays::hit_inputs(s, rays::trace_system(p)));
}

// A feed array traced on two threads: every grid point sums the rays of all
// feeds apart from the others, then the points are taken in grid order.
FieldRun run_array(const ParameterTable& start, ApertureSamples& samples, int n,
                   rays::FeedArrayWorkspace* work) {
  FieldRun r{std::nullopt, start, {}};
  rays::FeedTable feeds;
  rays::example_array(feeds, n, n, 0.06);
  format::NoteSink notes;
  take(rays::AMPLITUDES(r.p, samples, feeds, notes, work), notes, r);
  return r;
}

TEST(TracedGrid, AFeedArrayOnTwoThreadsGivesTheSameBitsAsOnOne) {
  const struct {
    const char* name;
    ParameterTable p;
    int n;
    bool warns;
  } cases[] = {
      {"3 x 3 on the defaults",
       [] {
         ParameterTable p = defaults();
         p.par(30) = 20.0303;
         return p;
       }(),
       3, false},
      {"2 x 2 past the rim",
       perturbed(rays_test::kOffset, 12.0202, [](ParameterTable& p) { p.par(10) = 0.3; }), 2,
       false},
      {"2 x 2 with negative distances and blocked rays",
       perturbed(rays_test::kSymmetric, 12.0202,
                 [](ParameterTable& p) {
                   p.par(12) = -20;
                   p.par(22) = -40;
                   p.par(20) = 0.1;
                 }),
       2, true},
  };
  rays::WorkerPool pool(2);
  rays::FeedArrayWorkspace work(pool);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ApertureSamples serial, parallel;
    const FieldRun one = run_array(c.p, serial, c.n, nullptr);
    expect_same(run_array(c.p, parallel, c.n, &work), one, parallel, serial);
    const auto warning = [](const std::string& line) {
      return line.find("distance") != std::string::npos;
    };
    EXPECT_EQ(std::any_of(one.console.begin(), one.console.end(), warning), c.warns);
  }
}

}  // namespace
