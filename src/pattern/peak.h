// Peak location: the vertex of a parabola through three points, the extreme
// value of a parabola through three equally spaced samples, and a
// least-squares parabola through many points. Pure functions; none guards its
// denominator (collinear points divide by zero), so callers that can meet
// such points check the result.
#pragma once

#include <optional>
#include <span>

namespace pattern {

// Abscissa of the vertex of the parabola through (x1, y1), (x2, y2), (x3, y3),
// given in any order.
double FINDMAX(double x1, double y1, double x2, double y2, double x3, double y3);

// Extreme value of the parabola through samples a, b, c at abscissae -1, 0, +1.
double FINDMAXE(double a, double b, double c);

// y = a + b x + c x^2 fitted by least squares; sigma is the residual spread and
// sigma_c the standard error of c. When the curvature is less than three
// standard errors from zero, a straight line (c = 0, sigma_c = 0) replaces it.
struct Parabola {
  double a = 0;
  double b = 0;
  double c = 0;
  double sigma = 0;
  double sigma_c = 0;
};

// Fits points k = 0..n-1 of x and y (each holding at least n values).
// nullopt when n < 3: there is nothing to fit and the caller keeps what it had.
std::optional<Parabola> FITPARAB(std::span<const double> x, std::span<const double> y, int n);

}  // namespace pattern
