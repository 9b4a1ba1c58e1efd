// The curve drawer: one sampled curve on the plot page, drawn through the
// plot writer's pen. Its main use is a stack of pattern cuts with hidden lines
// removed by a floating horizon that is kept between calls; it can also draw
// plain polylines, dot or symbol markers and vertical error bars.
//
// The horizon is the exact upper outline of every curve drawn since the last
// reset: a polyline over the sample positions, with a vertex at each sample
// and one wherever two curves cross between samples. Curves of one stack are
// compared sample by sample (sample i of each lies above the same abscissa,
// as the cuts of a pattern grid do), and between samples as the straight
// lines they are drawn with. A new curve is drawn exactly where it rises
// above the outline; a sample that only touches it counts as hidden.
#pragma once

#include <span>
#include <vector>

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
  // A vertex of the outline at position s along the curves, in samples
  // (sample i at s = i). The outline arrives at it at height `before` and
  // leaves it at `after`; the two differ only where a curve of the stack ends
  // short of the others.
  struct Vertex {
    double s;
    double before;
    double after;
  };
  // The page coordinates of the samples 0..n of one curve.
  struct Curve {
    std::span<const Stored> px, py;
    int n;
  };

  void hidden_lines(postscript::PlotWriter& plot, const Curve& c, bool interpolated);
  void error_bar(postscript::PlotWriter& plot, Stored px, Stored py, double d, Stored YMAX) const;

  std::vector<Vertex> outline_;  // empty after a reset
  std::vector<Vertex> merged_;   // the outline with the current curve, built while it is drawn
};

}  // namespace plots
