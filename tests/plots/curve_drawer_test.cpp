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

#include "format/format.h"
#include "geometry/geometry.h"
#include "output/report.h"
#include "params/table_display.h"
#include "pattern/model.h"
#include "pattern/rtpattern.h"
#include "pattern/transform.h"
#include "plots/plot_page.h"
#include "postscript/plot_capture.h"
#include "support/evaluate_model.h"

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

// ---------------------------------------------------------------- real pattern pages

// Page constants of the plot page, inches: panel width and height.
constexpr double kW = 7.0;
constexpr double kH = 5.85;

// The default antenna evaluated as the program evaluates it, after `edit`.
struct Evaluated {
  explicit Evaluated(void (*edit)(params::ParameterTable&)) {
    params::load_defaults(m.params);
    geometry::recompute_aperture_height(m.params);
    edit(m.params);
    std::vector<std::string> notes;
    const auto evaluated = testsupport::evaluate_model(m, notes);
    EXPECT_TRUE(evaluated);
    if (evaluated) r = *evaluated;
    const output::CycleValues values = output::cycle_values(m.params, r, 0);
    nu = values.nu;
    nv = values.nv;
  }
  pattern::Model m;
  pattern::EvaluationResult r;
  int nu = 0, nv = 0;
};

// A stack of cuts as the plot page lays it out for a plot mode: cut j of the
// pattern grid lifted by j steps of 0.5 H / Nv, the power or its square root,
// magnified and capped at the peak near the centre; or the residua of the
// lower panel, scaled to 0.3 of the peak.
struct CutStack {
  int mode = 0;  // GRAPH's curve mode
  std::vector<std::vector<float>> x, y;
  std::vector<double> y0;
  double x0 = 0, xs = 1, ys = 1;
};

CutStack page_stack(const Evaluated& e, int plot_mode, bool residua) {
  const plots::PlotMode pm = plots::decode_plot_mode(plot_mode);
  const auto& t = e.m.tables.pattern;
  const auto at = [](const std::vector<float>& column, int k) {
    return column[static_cast<std::size_t>(k)];
  };
  const int points = (e.nu + 1) * (e.nv + 1);
  const bool voltage = pm.voltage && !residua;
  const bool magnified = pm.magnification != 0 && !residua;
  const double peak = std::abs(e.r.p_max);
  const double shrink = magnified ? 0.47 : 1.0;
  const int j_pk = e.r.k_max / (e.nu + 1);
  const int c0 = (e.nu + 1) * (e.nv / 2);
  const double u_m = at(t.u, c0 + e.nu / 2), v_m = at(t.v, c0);
  const auto [lo, hi] = std::minmax_element(t.res.begin(), t.res.begin() + points);
  const double gain = 0.3 * peak / std::max(std::abs(*lo), std::abs(*hi));

  CutStack st;
  st.mode = pm.curve_mode;
  st.x0 = at(t.u, 0);
  st.xs = kW / std::max(static_cast<double>(at(t.u, e.nu)) - at(t.u, 0), 1.0);
  st.ys = kH * (1 - 0.5 * j_pk / e.nv) / (voltage ? std::sqrt(peak) : peak) * shrink;
  for (int j = 0; j <= e.nv; ++j) {
    std::vector<float> x, y;
    for (int k = (e.nu + 1) * j; k <= (e.nu + 1) * j + e.nu; ++k) {
      double w = residua ? (at(t.res, k) - *lo) * gain : at(t.pow, k);
      if (magnified) {
        w *= 100.0 / std::abs(pm.magnification);
        if (std::hypot(at(t.u, k) - u_m, at(t.v, k) - v_m) < 1.4) w = std::min(w, peak);
      }
      x.push_back(at(t.u, k));
      y.push_back(static_cast<float>(voltage ? std::sqrt(w) : w));
    }
    st.x.push_back(x);
    st.y.push_back(y);
    st.y0.push_back(-j * 0.5 * kH / e.nv / st.ys);
  }
  return st;
}

// Heights within this of the outline are neither required nor forbidden:
// a tenth of the thinnest line on the page.
constexpr double kHeightSlack = 1e-3;

// Draws the stack curve by curve and compares each curve's strokes with the
// exact outline of the curves before it. Between two samples every curve is
// the straight line it is drawn with, so over one sample interval the part of
// a curve above all earlier ones is the one interval where it is above each
// of them. Returns what went wrong, if anything.
std::vector<std::string> hidden_line_faults(const CutStack& st) {
  PlotCapture page;
  CurveDrawer drawer;
  const int n = static_cast<int>(st.x[0].size()) - 1;
  std::vector<std::vector<double>> px, py;  // page coordinates, as GRAPH computes them
  for (std::size_t j = 0; j < st.y.size(); ++j) {
    EXPECT_EQ(st.x[j], st.x[0]) << "the cuts share their abscissae";
    EXPECT_EQ(drawer.GRAPH(page.writer(), st.x[j], st.y[j], {}, n, st.x0, st.xs, st.y0[j], st.ys,
                           static_cast<float>(kH), st.mode),
              GraphStatus::Done);
    page.writer().SETLW(0.0f);
    px.emplace_back();
    py.emplace_back();
    for (int i = 0; i <= n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      px[j].push_back(static_cast<float>((st.x[j][k] - st.x0) * st.xs));
      if (st.mode == -3) {
        py[j].push_back(std::min(static_cast<float>((100.0 * st.y[j][k] - st.y0[j]) * st.ys),
                                 static_cast<float>(kH)));
      } else {
        py[j].push_back(static_cast<float>((st.y[j][k] - st.y0[j]) * st.ys));
      }
    }
  }
  const auto curves = split_curves(page.drawn());
  std::vector<std::string> faults;
  const auto fault = [&](std::size_t j, int k, const std::string& what) {
    faults.push_back("cut " + std::to_string(j) + ", samples " + std::to_string(k - 1) + ".." +
                     std::to_string(k) + ": " + what);
  };

  for (std::size_t j = 0; j < curves.size(); ++j) {
    // Curve j over interval k (samples k-1..k) at t in [0, 1]; the highest
    // curve in front of it there.
    const auto line = [&](std::size_t c, int k, double t) {
      const auto b = static_cast<std::size_t>(k);
      return py[c][b - 1] + (py[c][b] - py[c][b - 1]) * t;
    };
    const auto outline = [&](int k, double t) {
      double u = -1e30;
      for (std::size_t c = 0; c < j; ++c) u = std::max(u, line(c, k, t));
      return u;
    };
    const auto t_of = [&](int k, double x) {
      const auto b = static_cast<std::size_t>(k);
      return (x - px[j][b - 1]) / (px[j][b] - px[j][b - 1]);
    };

    // Every stroke lies on its curve, within one interval, and not behind
    // the outline (which is convex over the interval: the ends suffice).
    std::vector<std::vector<std::pair<double, double>>> drawn(static_cast<std::size_t>(n) + 1);
    for (const Stroke& s : strokes_of(pen_of(curves[j]))) {
      const double mid = 0.5 * (s.x0 + s.x1);
      int k = 1;
      while (k < n && px[j][static_cast<std::size_t>(k)] < mid) ++k;
      const double t0 = t_of(k, s.x0), t1 = t_of(k, s.x1);
      const double slack = kPointRounding / (px[j][1] - px[j][0]);
      if (std::min(t0, t1) < -slack || std::max(t0, t1) > 1 + slack) fault(j, k, "spans samples");
      for (const auto& [t, y] : {std::pair{t0, s.y0}, std::pair{t1, s.y1}}) {
        if (std::abs(y - line(j, k, t)) > kHeightSlack) fault(j, k, "off its curve");
        if (y < outline(k, t) - kHeightSlack) fault(j, k, "shows through");
      }
      drawn[static_cast<std::size_t>(k)].push_back(std::minmax(t0, t1));
    }

    // Where the curve rises clearly above every curve in front, it is drawn:
    // between the crossings, or without interpolation from sample to sample.
    for (int k = 1; k <= n; ++k) {
      double a = 0, b = 1;
      for (std::size_t c = 0; c < j; ++c) {
        const double g0 = line(j, k, 0) - line(c, k, 0) - kHeightSlack;
        const double g1 = line(j, k, 1) - line(c, k, 1) - kHeightSlack;
        if (g0 <= 0 && g1 <= 0) {
          b = -1;  // behind curve c over the whole interval
        } else if (g0 > 0 && g1 <= 0) {
          b = std::min(b, g0 / (g0 - g1));
        } else if (g0 <= 0 && g1 > 0) {
          a = std::max(a, g0 / (g0 - g1));
        }
      }
      if (st.mode == -1 && (a > 0 || b < 1)) continue;
      const double slack = 2 * kPointRounding / (px[j][1] - px[j][0]);
      auto pieces = drawn[static_cast<std::size_t>(k)];
      std::sort(pieces.begin(), pieces.end());
      double reached = a + slack;
      for (const auto& [t0, t1] : pieces) {
        if (t0 <= reached + slack) reached = std::max(reached, t1);
      }
      if (b - a > 2 * slack && reached < b - slack) {
        fault(j, k,
              "drawn only to t = " + std::to_string(reached) + " of " + std::to_string(a) + ".." +
                  std::to_string(b));
      }
    }
  }
  return faults;
}

void set_feed_offset(params::ParameterTable& p) { p.par(20) = 1.5; }

TEST(HiddenLines, RealPatternPagesShowExactlyWhatRisesAboveTheOutline) {
  const Evaluated designs[] = {Evaluated([](params::ParameterTable&) {}),
                               Evaluated(set_feed_offset)};
  struct Page {
    int plot_mode;
    bool residua;
  };
  // Every plot mode that draws lines with hidden lines removed: power and
  // voltage, full and magnified, with and without interpolation, times 100
  // and clipped; and the residual stack of the lower panel.
  constexpr Page kPages[] = {{0, false},     {1, false},    {10, false},   {11, false},
                             {100, false},   {1000, false}, {1011, false}, {-1000, false},
                             {-1011, false}, {0, true},     {1000, true},  {-1000, true}};
  for (std::size_t d = 0; d < std::size(designs); ++d) {
    for (const Page& page : kPages) {
      SCOPED_TRACE(testing::Message() << "design " << d << ", plot mode " << page.plot_mode
                                      << (page.residua ? ", residua" : ""));
      const auto faults = hidden_line_faults(page_stack(designs[d], page.plot_mode, page.residua));
      EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
    }
  }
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
