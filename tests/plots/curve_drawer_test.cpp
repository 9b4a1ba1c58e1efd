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

// A straight stroke the pen drew, in inches.
struct Stroke {
  double x0, y0, x1, y1;
};

// The strokes among the pen records: each draw from where the pen stood.
// Draws that do not move the pen leave nothing on the page and are left out.
std::vector<Stroke> strokes_of(const std::vector<Pen>& pen) {
  std::vector<Stroke> strokes;
  for (std::size_t k = 1; k < pen.size(); ++k) {
    const Pen& from = pen[k - 1];
    const Pen& to = pen[k];
    if (to.op == 'D' && (to.x != from.x || to.y != from.y)) {
      strokes.push_back({from.x, from.y, to.x, to.y});
    }
  }
  return strokes;
}

void expect_strokes(const std::vector<Stroke>& got, const std::vector<Stroke>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(got[k].x0, want[k].x0, kPointRounding);
    EXPECT_NEAR(got[k].y0, want[k].y0, kPointRounding);
    EXPECT_NEAR(got[k].x1, want[k].x1, kPointRounding);
    EXPECT_NEAR(got[k].y1, want[k].y1, kPointRounding);
  }
}

// Records of one page, split where the curves of a stack were marked apart.
constexpr const char* kCurveEnd = "Slw0";

std::vector<std::vector<std::string>> split_curves(const std::vector<std::string>& records) {
  std::vector<std::vector<std::string>> curves(1);
  for (const std::string& rec : records) {
    if (rec == kCurveEnd) {
      curves.emplace_back();
    } else {
      curves.back().push_back(rec);
    }
  }
  curves.pop_back();  // after the last mark
  return curves;
}

// Page x = sample index, page y = the value (X0 = Y0 = 0, XS = YS = 1). Each
// curve is followed by a mark (a zero line width), so that what each drew
// can be told apart.
class Stack {
 public:
  GraphStatus curve(const std::vector<float>& y, int mode, float ymax = 10.0f) {
    std::vector<float> x(y.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(i);
    const std::vector<float> e(y.size(), 0.0f);
    const GraphStatus status = drawer.GRAPH(page.writer(), x, y, e, static_cast<int>(y.size()) - 1,
                                            0, 1, 0, 1, ymax, mode);
    page.writer().SETLW(0.0f);
    return status;
  }
  void reset() { drawer.GRAPH(page.writer(), {}, {}, {}, 0, 0, 1, 0, 1, 10, -2); }
  // Ends the page and returns what was drawn.
  std::vector<std::string> records() { return page.drawn(); }
  // Ends the page and returns the strokes of the last curve.
  std::vector<Stroke> last_strokes() { return strokes_of(pen_of(split_curves(records()).back())); }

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

TEST(HiddenLines, ACurveBelowOrOnTheOutlineOnlyMoves) {
  for (const int mode : {-1, -2}) {
    for (const float level : {0.5f, 1.0f}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", level " << level);
      Stack s;
      s.curve({1, 2, 1}, mode);
      s.curve({level, level, level}, mode);
      const auto curves = split_curves(s.records());
      ASSERT_EQ(curves.size(), 2u);
      const auto pen = pen_of(curves[1]);
      EXPECT_EQ(pen.size(), 4u);
      EXPECT_TRUE(only_moves(pen));
    }
  }
}

// Stacks whose outlines are known by hand; page x is the sample index.
struct HandStack {
  const char* name;
  int mode;
  std::vector<std::vector<float>> curves;  // front to back
  std::vector<Stroke> last;                // what the last curve draws
};

const float kFlat = 1e-3f;
const float kOneStepAbove = std::nextafter(kFlat, 1.0f);

const HandStack kHandStacks[] = {
    // The crossing lies between the samples, at (0.5, 0).
    {"going behind", -2, {{0, 0, 0}, {1, -1, -1}}, {{0, 1, 0.5, 0}}},
    {"going behind, broken at the samples", -1, {{0, 0, 0}, {1, -1, -1}}, {}},
    // The second curve comes out at (0.5, 0) and hides the third from 0.75 on.
    {"coming out", -2, {{0, 0, 0}, {-1, 1, 1}}, {{0.5, 0, 1, 1}, {1, 1, 2, 1}}},
    {"behind a curve that came out",
     -2,
     {{0, 0, 0}, {-1, 1, 1}, {0.5f, 0.5f, 0.5f}},
     {{0, 0.5, 0.75, 0.5}}},
    // Two lines crossing at (0.5, 1.5) give a V; a level at 2 shows between
    // the samples only, and one at 2.5 over the V and the level.
    {"above a V", -2, {{0, 3}, {3, 0}, {2, 2}}, {{1.0 / 3, 2, 2.0 / 3, 2}}},
    {"above a V and a level",
     -2,
     {{0, 3}, {3, 0}, {2, 2}, {2.5f, 2.5f}},
     {{1.0 / 6, 2.5, 5.0 / 6, 2.5}}},
    {"between samples, broken at the samples", -1, {{0, 3}, {3, 0}, {2, 2}}, {}},
    // Touching at both ends: drawn whole between them, or not at all.
    {"a tent on a level", -2, {{1, 1, 1}, {1, 2, 1}}, {{0, 1, 1, 2}, {1, 2, 2, 1}}},
    {"a tent on a level, broken at the samples", -1, {{1, 1, 1}, {1, 2, 1}}, {}},
    {"one float step above",
     -2,
     {{kFlat, kFlat}, {kFlat, kOneStepAbove}},
     {{0, kFlat, 1, kOneStepAbove}}},
    // A short curve in front hides only where it reaches.
    {"behind a short curve",
     -2,
     {{3, 3}, {2, 2, 2, 2}, {2.5f, 2.5f, 2.5f, 2.5f}},
     {{1, 2.5, 2, 2.5}, {2, 2.5, 3, 2.5}}},
    {"behind a short curve on a long one",
     -2,
     {{1, 1, 1, 1}, {3, 3}, {2, 2, 2, 2}},
     {{1, 2, 2, 2}, {2, 2, 3, 2}}},
};

TEST(HiddenLines, HandMadeStacksShowExactlyWhatRisesAboveTheOutline) {
  for (const HandStack& c : kHandStacks) {
    SCOPED_TRACE(c.name);
    Stack s;
    for (const auto& y : c.curves) s.curve(y, c.mode);
    expect_strokes(s.last_strokes(), c.last);
  }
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
