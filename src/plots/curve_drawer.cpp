// The floating-horizon curve drawer.
#include "plots/curve_drawer.h"

#include <algorithm>
#include <cmath>

namespace plots {

namespace {

constexpr double kNoHorizon = -1000.0;  // below anything on the page
constexpr double kTiny = 1e-8;          // a denominator this small is replaced by +-0.1
constexpr double kGuard = 0.1;
constexpr float kDotRadius = 0.02f;    // filled dots and symbol height, inches
constexpr double kShortestBar = 0.02;  // marker error bars no longer than this are left out

// The denominator of an entry or exit interpolation, kept away from zero
// with the sign it has (a negative zero counts as negative).
double guarded(double d) { return std::abs(d) < kTiny ? std::copysign(kGuard, d) : d; }

bool draws_error_bars(int mode) { return mode == 1 || mode >= 3 || mode <= -4; }

}  // namespace

CurveDrawer::CurveDrawer() {
  horizon_.fill(kNoHorizon);
  left_end_.fill(kNoHorizon);
  right_end_.fill(kNoHorizon);
  hidden_.fill(0);
}

void CurveDrawer::reset() {
  for (int i = 0; i < kCurveCapacity; ++i) {
    horizon(i) = kNoHorizon;
    left_end(i) = kNoHorizon;
    right_end(i) = kNoHorizon;
    hidden(i) = 0;
  }
}

GraphStatus CurveDrawer::GRAPH(postscript::PlotWriter& plot, std::span<const Stored> X,
                               std::span<const Stored> Y, std::span<const Stored> E, int N,
                               double X0, double XS, double Y0, double YS, Stored YMAX, int MODE) {
  if (N < 1) {
    reset();
    return GraphStatus::Done;
  }
  if (N >= kCurveCapacity) return GraphStatus::TooManySamples;
  const auto samples = static_cast<std::size_t>(N) + 1;
  if (X.size() < samples || Y.size() < samples || (draws_error_bars(MODE) && E.size() < samples)) {
    return GraphStatus::ShortArrays;
  }

  for (int i = 0; i <= N; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const auto px = static_cast<Stored>((X[k] - X0) * XS);
    auto py = static_cast<Stored>((Y[k] - Y0) * YS);
    if (MODE == -3) {
      py = static_cast<Stored>((100.0 * Y[k] - Y0) * YS);
      if (py >= YMAX) py = YMAX;
    }
    const Sample s{i, px, py};
    if (i == 0) plot.PLOT(px, py, 3);

    if (MODE == -1) {
      hidden_broken(plot, s);
    } else if (MODE == -2 || MODE == -3) {
      hidden_interpolated(plot, s);
    } else if (MODE == 2) {
      plot.PLOT(px, py, 2);
    } else if (MODE >= 0) {
      if (MODE <= 1) {
        plot.CIRCLE(px, py, kDotRadius, 1);
      } else {
        plot.KEKSYM(px, py, kDotRadius, MODE, 0.0f, postscript::PlotWriter::kSymbolCount, 1);
      }
      const double d = YS * E[k];
      if (MODE != 0 && d > kShortestBar) error_bar(plot, s, d, YMAX);
    } else {
      error_bar(plot, s, YS * E[k], YMAX);
    }
  }
  return GraphStatus::Done;
}

// Mode -1: hidden samples are moved to, visible ones drawn to unless the
// previous sample was hidden.
void CurveDrawer::hidden_broken(postscript::PlotWriter& plot, const Sample& s) {
  if (s.py <= horizon(s.i)) {
    plot.PLOT(s.px, s.py, 3);
    hidden(s.i) = 1;
    return;
  }
  plot.PLOT(s.px, s.py, hidden(s.i - 1) == 0 ? 2 : 3);
  hidden(s.i) = 0;
  horizon(s.i) = s.py;
}

// Modes -2 and -3: where the curve passes behind or out from behind the
// horizon between two samples, the crossing point is interpolated.
void CurveDrawer::hidden_interpolated(postscript::PlotWriter& plot, const Sample& s) {
  if (s.py <= horizon(s.i)) {
    hidden_sample(plot, s);
  } else {
    visible_sample(plot, s);
  }
  xp_ = s.px;
  yp_ = s.py;
}

void CurveDrawer::hidden_sample(postscript::PlotWriter& plot, const Sample& s) {
  const int i = s.i;
  if (hidden(i - 1) == 1) {
    plot.PLOT(s.px, s.py, 3);
  } else {
    // The curve disappears between i-1 and i: draw up to the crossing.
    const double d = guarded((horizon(i) - left_end(i - 1)) - s.py + yp_);
    const double t = std::clamp((yp_ - left_end(i - 1)) / d, 0.0, 1.0);
    plot.PLOT(static_cast<Stored>(xp_ + (s.px - xp_) * t),
              static_cast<Stored>(yp_ + (s.py - yp_) * t), 2);
    plot.PLOT(s.px, s.py, 3);
  }
  hidden(i) = 1;
}

void CurveDrawer::visible_sample(postscript::PlotWriter& plot, const Sample& s) {
  const int i = s.i;
  if (hidden(i - 1) == 0) {
    plot.PLOT(s.px, s.py, 2);
  } else {
    // The curve emerges between i-1 and i: start at the crossing.
    const double d = guarded((right_end(i) - horizon(i - 1)) - s.py + yp_);
    const double t = std::clamp((s.py - right_end(i)) / d, -1.0, 0.0);
    plot.PLOT(static_cast<Stored>(s.px + (s.px - xp_) * t),
              static_cast<Stored>(s.py + (s.py - yp_) * t), 3);
    plot.PLOT(s.px, s.py, 2);
  }
  hidden(i) = 0;
  // hidden(i + 1) still holds the previous curve's flag.
  if (hidden(i + 1) != 1) left_end(i) = std::max({left_end(i), horizon(i), double{s.py}});
  if (hidden(i - 1) != 1) {
    right_end(i) = std::max({right_end(i), horizon(i), double{s.py}});
    horizon(i) = std::max(horizon(i), double{s.py});
  }
}

// A vertical bar of half-length d about the sample, kept between 0 and YMAX.
void CurveDrawer::error_bar(postscript::PlotWriter& plot, const Sample& s, double d,
                            Stored YMAX) const {
  plot.PLOT(s.px, static_cast<Stored>(std::min(s.py + d, double{YMAX})), 3);
  plot.PLOT(s.px, static_cast<Stored>(std::max(s.py - d, 0.0)), 2);
}

}  // namespace plots
