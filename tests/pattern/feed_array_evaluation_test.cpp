/*
 * Tests RTPATTERN with its parameters, feed table, workspace and tables passed as separate
 * objects, so the inputs can be compared after the call. The outcome is a variant holding either
 * an Evaluation, with its own result and parameters, or a core::Refusal with its line. The fixture
 * asks for a feed array through parameter 30 and sets a feed offset, a 13 x 13 grid and index 2.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "params/table_display.h"
#include "pattern/model.h"
#include "pattern/rtpattern.h"
#include "rays/feed_array.h"
#include "rays/feed_array_field.h"
#include "support/designs.h"

namespace pattern {
namespace {

using ::testing::HasSubstr;

// The symmetric design with a 3 x 3 feed array on a small grid.
class FeedArrayEvaluation : public ::testing::Test {
 protected:
  FeedArrayEvaluation() {
    testsupport::load_symmetric_design(p);
    p.par(20) = 0.01;
    p.par(30) = 10.0303;
    p.par(31) = 12;
    p.par(32) = 12;
    p.par(33) = 1.5;
    p.par(34) = 1.5;
    p.par(43) = 2;
  }
  params::ParameterTable p;
  rays::FeedTable feeds;
  Workspace ws;
  Tables tables;
};

TEST_F(FeedArrayEvaluation, TheExampleArrayEvaluatesToFiniteFiguresWithoutTouchingItsInputs) {
  // Fills a 3 x 3 example array from parameter 40. The copy in given shows later that the call
  // left the feed positions and amplitudes untouched.
  rays::example_array(feeds, 3, 3, p.par(40));
  const rays::FeedTable given = feeds;
  const auto outcome = RTPATTERN(p, feeds, ws, tables);
  ASSERT_TRUE(std::holds_alternative<Evaluation>(outcome));
  const Evaluation& e = std::get<Evaluation>(outcome);
  EXPECT_GT(e.result.ray_count, 300);
  EXPECT_GT(e.result.p_max, 0);
  for (double v : e.params.values()) ASSERT_TRUE(std::isfinite(v));
  for (int k = 0; k < e.result.ray_count; ++k) {
    ASSERT_TRUE(std::isfinite(tables.aperture.amp[static_cast<std::size_t>(k)])) << k;
  }
  EXPECT_EQ(e.params.par(20), 0.01);
  EXPECT_EQ(e.params.par(30), p.par(30));
  EXPECT_EQ(feeds.x, given.x);
  EXPECT_EQ(feeds.amp, given.amp);
}

TEST_F(FeedArrayEvaluation, AFeedTableNeverDefinedIsRefusedWithItsLine) {
  // The fixture's feed table was never filled, so the outcome must be a Refusal whose line names
  // the zero sum of the amplitudes.
  const auto outcome = RTPATTERN(p, feeds, ws, tables);
  ASSERT_TRUE(std::holds_alternative<core::Refusal>(outcome));
  EXPECT_THAT(std::get<core::Refusal>(outcome).line, HasSubstr("feed amplitudes sum to zero"));
}

}  // namespace
}  // namespace pattern
