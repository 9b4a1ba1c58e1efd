// The curve drawer: one sampled curve on the plot page, drawn through the
// plot writer's pen. Its main use is a stack of pattern cuts with hidden lines
// removed by a floating horizon that is kept between calls; it can also draw
// plain polylines, dot or symbol markers and vertical error bars.
#pragma once

#include <array>
#include <span>

#include "core/numeric.h"
#include "postscript/plot_writer.h"

namespace plots {

// Samples of one curve: indices 0..300.
inline constexpr int kCurveCapacity = 301;

// What GRAPH did. A curve of more than 301 samples (N above 300) would run
// past the horizon, and arrays shorter than the N + 1 samples asked for would
// be read past their end: both are refused whole, nothing is drawn and the
// horizon stays as it was, so that the caller can say so and go on.
enum class GraphStatus {
  Done,            // drawn, or the horizon reset
  TooManySamples,  // N > 300
  ShortArrays,     // X or Y (or E, where error bars are drawn) holds fewer than N + 1 values
};

class CurveDrawer {
 public:
  using Stored = core::Stored;

  CurveDrawer();

  // Draws samples 0..N of (X, Y) at page x = (X - X0) XS and y = (Y - Y0) YS
  // in the given MODE, or resets the horizon when N < 1:
  //   -1  hidden-line curve, broken at the samples
  //   -2  hidden-line curve with interpolated entry and exit points
  //   -3  as -2 with ordinates times 100, clipped at YMAX
  //    0  filled dots; 1 filled dots and error bars (half-lengths E, in Y units)
  //    2  polyline; 3 and above the numbered symbol MODE and error bars
  //   -4 and below  error bars alone
  GraphStatus GRAPH(postscript::PlotWriter& plot, std::span<const Stored> X,
                    std::span<const Stored> Y, std::span<const Stored> E, int N, double X0,
                    double XS, double Y0, double YS, Stored YMAX, int MODE);

 private:
  struct Sample {
    int i;
    Stored px, py;
  };

  void reset();
  void hidden_broken(postscript::PlotWriter& plot, const Sample& s);
  void hidden_interpolated(postscript::PlotWriter& plot, const Sample& s);
  void hidden_sample(postscript::PlotWriter& plot, const Sample& s);
  void visible_sample(postscript::PlotWriter& plot, const Sample& s);
  void error_bar(postscript::PlotWriter& plot, const Sample& s, double d, Stored YMAX) const;

  // Entries for sample index -1 (never written: a sentinel) and 0..300.
  double& horizon(int i) { return horizon_[static_cast<std::size_t>(i + 1)]; }
  double& left_end(int i) { return left_end_[static_cast<std::size_t>(i + 1)]; }
  double& right_end(int i) { return right_end_[static_cast<std::size_t>(i + 1)]; }
  // Entries for -1..301; -1 and 301 stay 0.
  int& hidden(int i) { return hidden_[static_cast<std::size_t>(i + 1)]; }

  std::array<double, kCurveCapacity + 1> horizon_;
  std::array<double, kCurveCapacity + 1> left_end_;
  std::array<double, kCurveCapacity + 1> right_end_;
  std::array<int, kCurveCapacity + 2> hidden_;
  double xp_ = 0.0;  // the previous point of the hidden-line modes with interpolation
  double yp_ = 0.0;
};

}  // namespace plots
