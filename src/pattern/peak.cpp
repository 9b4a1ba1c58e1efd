/*
 * Finds peaks with parabolas. FINDMAX and FINDMAXE solve a parabola through three points in closed
 * form. FITPARAB fits one to many points by least squares: it gathers power sums in one pass,
 * solves the 3x3 normal equations by determinants, and falls back to a straight line when the
 * curvature is not significant.
 */
#include "pattern/peak.h"

#include <algorithm>
#include <cmath>

namespace pattern {

double FINDMAX(double x1, double y1, double x2, double y2, double x3, double y3) {
  const double num = x1 * x1 * (y2 - y3) + x2 * x2 * (y3 - y1) + x3 * x3 * (y1 - y2);
  const double den = x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2);
  // Gives the vertex as a ratio of weighted differences. For example, (0,0), (1,1), (2,0) give num
  // = -4 and den = -2, so the vertex is at 1.
  return 0.5 * num / den;
}

double FINDMAXE(double a, double b, double c) {
  // For example, a = 0, b = 1, c = 0 (the parabola 1 - x^2) gives -16 / -16 = 1.
  return (2 * a * (c + 4 * b) - a * a - (c - 4 * b) * (c - 4 * b)) / (8 * (a + c) - 16 * b);
}

namespace {

struct Sums {
  double n = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, sy = 0, sxy = 0, sx2y = 0, syy = 0;
};

Sums sums_of(std::span<const double> x, std::span<const double> y, int n) {
  Sums s;
  // n is held as a double, so every later division is floating.
  s.n = n;
  for (int k = 0; k < n; ++k) {
    const double xk = x[k], x2 = xk * xk;
    s.s1 += xk;
    s.s2 += x2;
    s.s3 += x2 * xk;
    s.s4 += x2 * x2;
    s.sy += y[k];
    s.sxy += xk * y[k];
    s.sx2y += x2 * y[k];
    s.syy += y[k] * y[k];
  }
  return s;
}

// The straight line that replaces a parabola without significant curvature.
Parabola line_fit(const Sums& s) {
  // Centred sums of the line fit. All-equal x give sxx = 0, and n - 2 is the line's degrees of
  // freedom.
  const double sxx = s.s2 - s.s1 * s.s1 / s.n;
  const double sxy = s.sxy - s.s1 * s.sy / s.n;
  const double syy = s.syy - s.sy * s.sy / s.n;
  Parabola f;
  f.b = sxy / sxx;
  f.a = (s.sy - f.b * s.s1) / s.n;
  f.sigma = std::sqrt(std::max(syy - f.b * sxy, 0.0) / (s.n - 2));
  return f;
}

}  // namespace

std::optional<Parabola> FITPARAB(std::span<const double> x, std::span<const double> y, int n) {
  if (n < 3) return std::nullopt;
  const Sums s = sums_of(x, y, n);
  // Normal equations by Cramer's rule.
  const double det = s.n * (s.s2 * s.s4 - s.s3 * s.s3) + s.s1 * (s.s2 * s.s3 - s.s1 * s.s4) +
                     s.s2 * (s.s1 * s.s3 - s.s2 * s.s2);
  const double det_a = s.sy * (s.s2 * s.s4 - s.s3 * s.s3) + s.s1 * (s.s3 * s.sx2y - s.sxy * s.s4) +
                       s.s2 * (s.sxy * s.s3 - s.s2 * s.sx2y);
  const double det_b = s.n * (s.sxy * s.s4 - s.s3 * s.sx2y) + s.sy * (s.s2 * s.s3 - s.s1 * s.s4) +
                       s.s2 * (s.s1 * s.sx2y - s.sxy * s.s2);
  const double det_c = s.n * (s.s2 * s.sx2y - s.sxy * s.s3) +
                       s.s1 * (s.sxy * s.s2 - s.s1 * s.sx2y) + s.sy * (s.s1 * s.s3 - s.s2 * s.s2);
  Parabola f;
  f.a = det_a / det;
  f.b = det_b / det;
  f.c = det_c / det;
  // With exactly three points, sigma stays 0, so sigma_c is 0 and the parabola is always kept.
  if (n > 3) {
    const double r = s.syy - f.a * s.sy - f.b * s.sxy - f.c * s.sx2y;
    f.sigma = std::sqrt(std::max(r, 0.0) / (n - 3));
  }
  // (n s2 - s1^2) / det is the c entry of the inverse normal matrix, so this scales sigma to the
  // standard error of c.
  f.sigma_c = f.sigma * std::sqrt((s.n * s.s2 - s.s1 * s.s1) / det);
  // The line keeps c = 0 and sigma_c = 0 from Parabola's defaults, and its sigma is recomputed
  // with n - 2.
  if (3 * std::abs(f.c) < f.sigma_c) return line_fit(s);
  return f;
}

}  // namespace pattern
