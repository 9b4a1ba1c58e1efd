// The floating-horizon curve drawer.
#include "plots/curve_drawer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace plots {

namespace {

constexpr float kDotRadius = 0.02f;    // filled dots and symbol height, inches
constexpr double kShortestBar = 0.02;  // marker error bars no longer than this are left out
// Room for the outline without growing: a vertex per sample and a few
// crossings between samples.
constexpr std::size_t kOutlineReserve = 4 * kCurveCapacity;

bool draws_error_bars(int mode) { return mode == 1 || mode >= 3 || mode <= -4; }

}  // namespace

CurveDrawer::CurveDrawer() {
  outline_.reserve(kOutlineReserve);
  merged_.reserve(kOutlineReserve);
}

GraphStatus CurveDrawer::GRAPH(postscript::PlotWriter& plot, std::span<const Stored> X,
                               std::span<const Stored> Y, std::span<const Stored> E, int N,
                               double X0, double XS, double Y0, double YS, Stored YMAX, int MODE) {
  if (N < 1) {
    outline_.clear();
    return GraphStatus::Done;
  }
  if (N >= kCurveCapacity) return GraphStatus::TooManySamples;
  const auto samples = static_cast<std::size_t>(N) + 1;
  if (X.size() < samples || Y.size() < samples || (draws_error_bars(MODE) && E.size() < samples)) {
    return GraphStatus::ShortArrays;
  }

  std::array<Stored, kCurveCapacity> px{};
  std::array<Stored, kCurveCapacity> py{};
  for (std::size_t k = 0; k < samples; ++k) {
    px[k] = static_cast<Stored>((X[k] - X0) * XS);
    if (MODE == -3) {
      py[k] = std::min(static_cast<Stored>((100.0 * Y[k] - Y0) * YS), YMAX);
    } else {
      py[k] = static_cast<Stored>((Y[k] - Y0) * YS);
    }
  }
  plot.PLOT(px[0], py[0], 3);

  if (MODE == -1 || MODE == -2 || MODE == -3) {
    hidden_lines(plot, {{px.data(), samples}, {py.data(), samples}, N}, MODE != -1);
    return GraphStatus::Done;
  }
  for (std::size_t k = 0; k < samples; ++k) {
    if (MODE == 2) {
      plot.PLOT(px[k], py[k], 2);
    } else if (MODE >= 0) {
      if (MODE <= 1) {
        plot.CIRCLE(px[k], py[k], kDotRadius, 1);
      } else {
        plot.KEKSYM(px[k], py[k], kDotRadius, MODE, 0.0f, postscript::PlotWriter::kSymbolCount, 1);
      }
      const double d = YS * E[k];
      if (MODE != 0 && d > kShortestBar) error_bar(plot, px[k], py[k], d, YMAX);
    } else {
      error_bar(plot, px[k], py[k], YS * E[k], YMAX);
    }
  }
  return GraphStatus::Done;
}

// Modes -1, -2 and -3. The curve is walked against the outline, vertex by
// vertex; f is the height of the curve above the outline at a vertex. Where
// f changes sign between two vertices the curve crosses the outline, at the
// point found by linear interpolation: with interpolation the pen draws up to
// it (going behind) or moves to it (coming out); without, the curve is broken
// at the samples. The pen ends each sample at the sample, drawing when the
// sample is visible. The outline with the curve merged in, the higher of the
// two everywhere, is built on the way and replaces the old one at the end.
void CurveDrawer::hidden_lines(postscript::PlotWriter& plot, const Curve& c, bool interpolated) {
  merged_.clear();
  // Sample positions 0..covered-1 lie under the outline; nothing has been
  // drawn beyond them since the reset.
  const int covered = outline_.empty() ? 0 : static_cast<int>(outline_.back().s) + 1;
  std::size_t o = 0;  // the next outline vertex to pass
  double s_last = 0;  // the last vertex passed, and f as the outline leaves it
  double f_last = 0;
  bool was_visible = true;

  for (int i = 0; i <= c.n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double y = c.py[k];
    // The curve between samples i-1 and i, at position s.
    const auto line = [&](double s) { return c.py[k - 1] + (y - c.py[k - 1]) * (s - (i - 1)); };
    bool visible = true;
    if (i >= covered) merged_.push_back({static_cast<double>(i), y, y});
    while (i < covered && o < outline_.size()) {
      const Vertex v = outline_[o++];
      const bool at_sample = !(v.s < i);
      const double f = (at_sample ? y : line(v.s)) - v.before;
      if (i > 0 && (f_last > 0) != (f > 0)) {
        const double s = std::clamp(s_last + (v.s - s_last) * (f_last / (f_last - f)), s_last, v.s);
        const double xc = c.px[k - 1] + (c.px[k] - c.px[k - 1]) * (s - (i - 1));
        const double yc = line(s);
        if (interpolated) {
          plot.PLOT(static_cast<Stored>(xc), static_cast<Stored>(yc), f_last > 0 ? 2 : 3);
        }
        // A crossing at a vertex needs no vertex of its own.
        if (s > s_last && s < v.s) merged_.push_back({s, yc, yc});
      }
      if (!at_sample) {
        if (!(f > 0)) merged_.push_back(v);  // the outline stays above the curve here
        s_last = v.s;
        f_last = f;
        continue;
      }
      visible = f > 0;
      // Beyond the sample the curve goes on, or the outline, or both.
      const bool outline_goes_on = i + 1 < covered;
      double after = v.after;
      if (i < c.n) after = outline_goes_on ? std::max(v.after, y) : y;
      merged_.push_back({v.s, std::max(v.before, y), after});
      s_last = v.s;
      f_last = y - v.after;
      break;
    }
    plot.PLOT(c.px[k], c.py[k], visible && (interpolated || was_visible) ? 2 : 3);
    was_visible = visible;
  }
  merged_.insert(merged_.end(), outline_.begin() + static_cast<std::ptrdiff_t>(o), outline_.end());
  outline_.swap(merged_);
}

// A vertical bar of half-length d about the sample, kept between 0 and YMAX.
void CurveDrawer::error_bar(postscript::PlotWriter& plot, Stored px, Stored py, double d,
                            Stored YMAX) const {
  plot.PLOT(px, static_cast<Stored>(std::min(py + d, double{YMAX})), 3);
  plot.PLOT(px, static_cast<Stored>(std::max(py - d, 0.0)), 2);
}

}  // namespace plots
