/*
 * Runs the console-driven RTPATTERN twice on one Model in feed-array mode. The console input comes
 * from a fixed list of two empty answers. After both passes the test checks that the array was
 * defined once, at the first prompt, and kept at the later edit dialogue. It also checks that the
 * array request and the feed-array warning each appeared once over both passes, and that both
 * evaluations gave finite figures.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "format/format.h"
#include "params/table_display.h"
#include "pattern/model.h"
#include "pattern/rtpattern.h"
#include "pattern/transform.h"
#include "support/designs.h"

namespace pattern {
namespace {

// Counts each line at most once if it contains part anywhere.
int count_of(const std::vector<std::string>& lines, const std::string& part) {
  int n = 0;
  for (const std::string& l : lines) n += l.find(part) != std::string::npos ? 1 : 0;
  return n;
}

TEST(FeedArrayEvaluation, TheThreeByThreeExampleEvaluatesToFiniteFigures) {
  Model m;
  SINARRAY(m.sines);
  auto& p = m.params;
  testsupport::load_symmetric_design(p);
  p.par(20) = 0.01;
  p.par(30) = 10.0303;
  p.par(31) = 12;
  p.par(32) = 12;
  p.par(33) = 1.5;
  p.par(34) = 1.5;
  p.par(43) = 2;
  // ENTER at the definition makes the example; ENTER at the later edit
  // dialogue keeps it.
  const std::vector<std::string> typed = {"", ""};
  std::size_t next = 0;
  // Once the list is used up, an unexpected extra prompt gets nullopt instead of reading past its
  // end.
  m.console_input = [&]() -> std::optional<std::string> {
    if (next == typed.size()) return std::nullopt;
    return typed[next++];
  };
  format::RecordBuffer console(81);

  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    const std::optional<EvaluationResult> r = RTPATTERN(m, console);
    ASSERT_TRUE(r);
    EXPECT_GT(r->ray_count, 300);
    EXPECT_GT(r->p_max, 0);
    for (double v : p.values()) ASSERT_TRUE(std::isfinite(v));
    for (int k = 0; k < r->ray_count; ++k) {
      ASSERT_TRUE(std::isfinite(m.aperture.amp[static_cast<std::size_t>(k)])) << k;
    }
    EXPECT_EQ(p.par(20), 0.01);
    EXPECT_EQ(p.par(21), 0);
    EXPECT_NEAR(p.par(30), 10.0303, 1e-8);
  }
  // Both answers were read, and the feeds were defined once. The last amplitude of the 3 x 3
  // example is 1, and the first x offset is -0.75 times parameter 40.
  EXPECT_EQ(next, 2u);
  EXPECT_EQ(m.feeds.definitions, 1);
  EXPECT_EQ(m.feeds.amp[8], 1);
  EXPECT_DOUBLE_EQ(m.feeds.x[0], -0.75 * p.par(40));
  EXPECT_EQ(count_of(console.lines, "Offsets, amp's and phases of feed array required."), 1);
  EXPECT_EQ(count_of(console.lines, "Warning: This is feed array mode!"), 1);
}

}  // namespace
}  // namespace pattern
