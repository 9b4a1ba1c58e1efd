// The curve drawer on small hand-made stacks: what the pen does, read back
// from the plot file.
#include "plots/curve_drawer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "postscript/plot_capture.h"

namespace {

using plot_test::PlotCapture;
using plots::CurveDrawer;
using plots::GraphStatus;
using ::testing::Contains;
using ::testing::HasSubstr;

// Coordinates reach the file in points with two decimals.
constexpr double kPointRounding = 0.005 / 72.0 + 1e-9;

using plot_test::Pen;
using plot_test::pen_of;

void expect_pen(const std::vector<Pen>& got, const std::vector<Pen>& want) {
  plot_test::expect_pen_within(got, want, kPointRounding);
}

bool only_moves(const std::vector<Pen>& pen) {
  return std::all_of(pen.begin(), pen.end(), [](const Pen& p) { return p.op == 'M'; });
}

// Page x = sample index, page y = the value (X0 = Y0 = 0, XS = YS = 1).
class Stack {
 public:
  GraphStatus curve(const std::vector<float>& y, int mode, float ymax = 10.0f) {
    std::vector<float> x(y.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(i);
    const std::vector<float> e(y.size(), 0.0f);
    return drawer.GRAPH(page.writer(), x, y, e, static_cast<int>(y.size()) - 1, 0, 1, 0, 1, ymax,
                        mode);
  }
  void reset() { drawer.GRAPH(page.writer(), {}, {}, {}, 0, 0, 1, 0, 1, 10, -2); }
  // Ends the page and returns what was drawn.
  std::vector<std::string> records() { return page.drawn(); }

  PlotCapture page;
  CurveDrawer drawer;
};

TEST(HiddenLines, TheFirstCurveOfAStackIsDrawnWhole) {
  for (const int mode : {-1, -2, -3}) {
    SCOPED_TRACE(mode);
    Stack s;
    const float scale = mode == -3 ? 0.01f : 1.0f;  // mode -3 multiplies by 100
    EXPECT_EQ(s.curve({1 * scale, 2 * scale, 1 * scale}, mode), GraphStatus::Done);
    expect_pen(pen_of(s.records()), {{'M', 0, 1}, {'D', 0, 1}, {'D', 1, 2}, {'D', 2, 1}});
  }
}

TEST(HiddenLines, ACurveBelowTheHorizonOnlyMoves) {
  Stack broken;
  broken.curve({1, 1, 1}, -1);
  broken.curve({0.5f, 0.5f, 0.5f}, -1);
  const auto b = pen_of(broken.records());
  ASSERT_EQ(b.size(), 8u);
  EXPECT_TRUE(only_moves({b.begin() + 4, b.end()}));

  // With interpolation, the hidden first sample draws the short stroke
  // towards the previous curve's last point (2, 1) and the sentinel -1000:
  // t = (1 + 1000) / (1001 - 0.5 + 1).
  Stack interpolated;
  interpolated.curve({1, 1, 1}, -2);
  interpolated.curve({0.5f, 0.5f, 0.5f}, -2);
  const auto p = pen_of(interpolated.records());
  const double t = 1001.0 / 1001.5;
  expect_pen(
      {p.begin() + 4, p.end()},
      {{'M', 0, 0.5}, {'D', 2 - 2 * t, 1 - 0.5 * t}, {'M', 0, 0.5}, {'M', 1, 0.5}, {'M', 2, 0.5}});
}

TEST(HiddenLines, ASampleTouchingTheHorizonCountsAsHidden) {
  Stack broken;
  broken.curve({1, 1, 1}, -1);
  broken.curve({1, 2, 1}, -1);
  const auto b = pen_of(broken.records());
  ASSERT_EQ(b.size(), 8u);
  EXPECT_TRUE(only_moves({b.begin() + 4, b.end()}));

  // Sample 0 enters behind (t = 1 lands on itself), sample 1 emerges from
  // the crossing at (0, 1), and at sample 2 the exit denominator is exactly 0:
  // it becomes 0.1, so the stroke ends at the previous point instead of NaN.
  Stack interpolated;
  interpolated.curve({1, 1, 1}, -2);
  interpolated.curve({1, 2, 1}, -2);
  const auto recs = interpolated.records();
  for (const auto& rec : recs) EXPECT_EQ(rec.find("nan"), std::string::npos) << rec;
  const auto p = pen_of(recs);
  expect_pen(
      {p.begin() + 4, p.end()},
      {{'M', 0, 1}, {'D', 0, 1}, {'M', 0, 1}, {'M', 0, 1}, {'D', 1, 2}, {'D', 1, 2}, {'M', 2, 1}});
}

TEST(HiddenLines, NearlyParallelSegmentsUseAGuardedDenominator) {
  // Sample 1 rises above the horizon by one float step (about 1e-10), so the
  // emergence denominator is that small; kept at -0.1 the curve emerges at
  // sample 1 itself instead of being drawn back from sample 0.
  const float a = 1e-3f;
  const float above = std::nextafter(a, 1.0f);
  Stack s;
  s.curve({a, a}, -2);
  s.curve({a, above}, -2);
  const auto p = pen_of(s.records());
  ASSERT_EQ(p.size(), 8u);
  expect_pen({p.begin() + 6, p.end()}, {{'M', 1, a}, {'D', 1, a}});
}

TEST(HiddenLines, AResetMakesTheNextCurveFullyVisible) {
  for (const int n : {0, -5}) {
    SCOPED_TRACE(n);
    Stack s;
    s.curve({3, 3}, -2);
    s.drawer.GRAPH(s.page.writer(), {}, {}, {}, n, 0, 1, 0, 1, 10, -2);
    s.curve({1, 1}, -2);
    const auto p = pen_of(s.records());
    expect_pen({p.begin() + 3, p.end()}, {{'M', 0, 1}, {'D', 0, 1}, {'D', 1, 1}});
  }
}

TEST(HiddenLines, ModeMinus3ScalesBy100AndClipsAtTheTop) {
  Stack s;
  s.curve({0.01f, 0.05f}, -3, 3.0f);
  expect_pen(pen_of(s.records()), {{'M', 0, 1}, {'D', 0, 1}, {'D', 1, 3}});
}

TEST(PlainCurves, APolylineLeavesTheHorizonAlone) {
  Stack s;
  s.curve({5, 5}, 2);
  s.curve({1, 1}, -2);
  expect_pen(pen_of(s.records()),
             {{'M', 0, 5}, {'D', 0, 5}, {'D', 1, 5}, {'M', 0, 1}, {'D', 0, 1}, {'D', 1, 1}});
}

struct MarkerRun {
  std::vector<std::string> records;
  std::vector<Pen> pen;
};

MarkerRun markers(int mode, const std::vector<float>& y, const std::vector<float>& e, float ymax) {
  PlotCapture page;
  CurveDrawer drawer;
  std::vector<float> x(y.size());
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(i);
  EXPECT_EQ(
      drawer.GRAPH(page.writer(), x, y, e, static_cast<int>(y.size()) - 1, 0, 1, 0, 1, ymax, mode),
      GraphStatus::Done);
  MarkerRun run{page.drawn(), {}};
  run.pen = pen_of(run.records);
  return run;
}

TEST(Markers, DotsSymbolsAndClippedErrorBars) {
  // Mode 0: dots only, however long the bars would be.
  const auto dots = markers(0, {1, 1}, {0.5f, 0.5f}, 10);
  EXPECT_THAT(dots.records, Contains(" 0.00 72.00 SM"));
  EXPECT_THAT(dots.records, Contains("Np 72.00 72.00 1.44 C fill"));
  EXPECT_EQ(dots.pen.size(), 1u);

  // Mode 1: a bar where the half-length exceeds 0.02, clipped to 0..YMAX.
  const auto bars = markers(1, {1, 1, 0.2f}, {0.5f, 0.01f, 0.5f}, 0.6f);
  expect_pen(bars.pen, {{'M', 0, 1}, {'M', 0, 0.6f}, {'D', 0, 0.5}, {'M', 2, 0.6f}, {'D', 2, 0}});

  // Mode -4 and below: every bar, however short, and nothing else.
  const auto only_bars = markers(-4, {1, 1}, {0.01f, 0.01f}, 10);
  expect_pen(only_bars.pen,
             {{'M', 0, 1}, {'M', 0, 1.01}, {'D', 0, 0.99}, {'M', 1, 1.01}, {'D', 1, 0.99}});
  EXPECT_EQ(only_bars.records.size(), 5u);

  // Mode 3 and above: the numbered symbol, centred.
  const auto symbols = markers(5, {1, 1}, {0.0f, 0.0f}, 10);
  EXPECT_THAT(symbols.records, Contains(HasSubstr("(\\5) Lend 0.500 Xposjd")));
}

TEST(Capacity, TooManySamplesOrShortArraysDrawNothing) {
  PlotCapture page;
  CurveDrawer drawer;
  const std::vector<float> many(302, 1.0f);
  EXPECT_EQ(drawer.GRAPH(page.writer(), many, many, many, 301, 0, 1, 0, 1, 10, -2),
            GraphStatus::TooManySamples);
  EXPECT_EQ(drawer.GRAPH(page.writer(), many, many, {}, 301, 0, 1, 0, 1, 10, 2),
            GraphStatus::TooManySamples);
  EXPECT_EQ(drawer.GRAPH(page.writer(), many, {many.data(), 3}, many, 3, 0, 1, 0, 1, 10, -2),
            GraphStatus::ShortArrays);
  EXPECT_EQ(drawer.GRAPH(page.writer(), many, many, {many.data(), 3}, 3, 0, 1, 0, 1, 10, 1),
            GraphStatus::ShortArrays);
  EXPECT_TRUE(page.drawn().empty());
}

TEST(Capacity, ThreeHundredAndOneSamplesFitTheHorizon) {
  PlotCapture page;
  CurveDrawer drawer;
  const std::vector<float> x(301, 0.0f);
  const std::vector<float> low(301, 1.0f);
  const std::vector<float> high(301, 2.0f);
  EXPECT_EQ(drawer.GRAPH(page.writer(), x, low, {}, 300, 0, 1, 0, 1, 10, -2), GraphStatus::Done);
  EXPECT_EQ(drawer.GRAPH(page.writer(), x, high, {}, 300, 0, 1, 0, 1, 10, -2), GraphStatus::Done);
  const auto pen = pen_of(page.drawn());
  ASSERT_EQ(pen.size(), 2u * 302u);
  EXPECT_EQ(pen.back().op, 'D');
}

}  // namespace
