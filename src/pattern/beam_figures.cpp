#include "pattern/beam_figures.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/numeric.h"
#include "pattern/peak.h"

namespace pattern {

namespace {

using Column = std::vector<core::Stored>;

// The figures of this stage as they are stored: one that is not a finite
// number came from a division by zero and is stored as 0; one whose direction
// has no real angle is stored as 0 too. Both kinds are noted, each note naming
// its parameters.
class Figures {
 public:
  explicit Figures(params::ParameterTable& p) : p_(p) {}

  void set(params::ParamNo number, double value) {
    if (!std::isfinite(value)) {
      undefined_.push_back(number.number());
      value = 0;
    }
    p_.par(number) = value;
  }
  void beyond_real_angles(params::ParamNo number) {
    unreal_.push_back(number.number());
    p_.par(number) = 0;
  }
  void residua_undefined() { residua_ = true; }

  void report(format::NoteSink& notes) const {
    if (!unreal_.empty()) {
      const std::size_t first = notes.size();
      notes.write(
          "(A)", "  Grid beyond real angles (parameters 33, 34):" + numbers(unreal_) + " set to 0");
      notes.place_since(first, std::nullopt, unreal_);
    }
    if (!undefined_.empty() || residua_) {
      std::string text = "  Division by zero, set to 0:" + numbers(undefined_);
      if (residua_) text += undefined_.empty() ? " the residua" : " and the residua";
      const std::size_t first = notes.size();
      notes.write("(A)", text);
      notes.place_since(first, std::nullopt, undefined_);
    }
  }

 private:
  static std::string numbers(const std::vector<int>& list) {
    std::string text;
    for (int n : list) {
      text += ' ';
      text += std::to_string(n);
    }
    return text;
  }

  params::ParameterTable& p_;
  std::vector<int> undefined_;
  std::vector<int> unreal_;
  bool residua_ = false;
};

void store(Column& column, int k, double value) { column[k] = static_cast<core::Stored>(value); }

// Abscissa where the power passes t, interpolated (or extrapolated) linearly
// from row k and its neighbour row n. x(k) itself when the neighbour lies
// outside the rows [first, last] that this evaluation wrote, or has the same
// power.
double crossing(const Column& x, const Column& p, double t, int k, int n, int first, int last) {
  if (n < first || n > last || p[n] == p[k]) return x[k];
  const double xk = x[k], xn = x[n], pk = p[k], pn = p[n];
  return xk - (xk - xn) * (t - pk) / (pn - pk);
}

struct HalfPower {
  double u_lo = 0, u_hi = 0, v_lo = 0, v_hi = 0;  // rad/m, relative to the beam centre
  double side_lobe = 0;
};

// Upper half-power point along u: the row where the search stopped, and its bound.
struct UpperSearch {
  double u_hi = 0;
  int stop = 0;
  int bound = 0;
};

UpperSearch upper_u(const PatternTable& t, const PatternGrid& g, int k_max, double half) {
  const int last = g.count - 1;
  if (k_max >= g.count - 2) return {t.u[last], g.count, last};
  const int h = std::min(last, k_max + g.nu / 2 - 1);
  for (int k = k_max + 1; k <= h; ++k) {
    if (t.pow[k] <= half) return {crossing(t.u, t.pow, half, k, k - 1, 0, last), k, h};
  }
  // Past the range: from the row after it, or the last row when that is the end.
  const int k = std::min(h + 1, last);
  return {crossing(t.u, t.pow, half, k, k - 1, 0, last), h + 1, h};
}

// First side lobe along +u: down past the first null, up the lobe, and the top
// of the parabola through the last three samples.
double side_lobe(const PatternTable& t, const PatternGrid& g, int start, int h, double half) {
  const Column& p = t.pow;
  int k = start;
  if (k + 4 > g.count) return p[g.count - 1];
  double run = half;
  while (k <= h && p[k] <= run) run = p[k++];
  while (k <= h && p[k] >= run) run = p[k++];
  if (k < g.count && k >= 2 && p[k] < p[k - 1] && p[k - 1] >= p[k - 2]) {
    return FINDMAXE(p[k - 2], p[k - 1], p[k]);
  }
  return p[k - 1];
}

double lower_u(const PatternTable& t, const PatternGrid& g, int k_max, double half) {
  if (k_max <= 1) return t.u[0];
  const int last = g.count - 1;
  const int b = std::max(1, k_max - g.nu / 2 + 1);
  for (int k = k_max - 1; k >= b; --k) {
    if (t.pow[k] <= half) return crossing(t.u, t.pow, half, k, k + 1, 0, last);
  }
  return crossing(t.u, t.pow, half, b - 1, b, 0, last);
}

// Along v on the fine scan, one scan row at a time, bounded to the scan.
void v_on_scan(const PatternTable& t, const PatternGrid& g, int peak, double half, HalfPower& hp) {
  const int first = g.first_scan_row(), last = g.last_scan_row(), reach = g.nu / 2;
  const int top = std::min(peak + reach - 1, last);
  int k = peak + 1;
  while (k <= top && t.pow[k] > half) ++k;
  if (k > top) k = std::min(peak + reach, last);
  hp.v_hi = crossing(t.v, t.pow, half, k, k - 1, first, last);
  const int bottom = std::max(peak - reach + 1, first);
  k = peak - 1;
  while (k >= bottom && t.pow[k] > half) --k;
  if (k < bottom) k = std::max(peak - reach, first);
  hp.v_lo = crossing(t.v, t.pow, half, k, k + 1, first, last);
}

// Along v in the grid column of the peak. A single grid row has no
// neighbour row: both points are then the row itself and the v width is 0.
void v_on_column(const PatternTable& t, const PatternGrid& g, int k_max, double half,
                 HalfPower& hp) {
  const int w = g.nu + 1, last = g.count - 1;
  int k = k_max;
  for (int n = (last - k_max) / w; t.pow[k] > half && n > 0; --n) k += w;
  hp.v_hi = crossing(t.v, t.pow, half, k, k - w, 0, last);
  k = k_max;
  for (int n = k_max / w; t.pow[k] > half && n > 0; --n) k -= w;
  hp.v_lo = crossing(t.v, t.pow, half, k, k + w, 0, last);
}

// Half-power points and the first side lobe (parameter 153).
HalfPower half_power(const EvaluationContext& m, const PatternGrid& g, const EvaluationState& s,
                     Figures& fig) {
  const PatternTable& t = m.pattern;
  const double half = static_cast<core::Stored>(0.5 * t.pow[s.k_max]);
  HalfPower hp;
  const UpperSearch up = upper_u(t, g, s.k_max, half);
  hp.u_hi = up.u_hi;
  // A single-column grid stops before the peak; the lobe search starts past it.
  hp.side_lobe = side_lobe(t, g, std::max(up.stop, s.k_max + 1), up.bound, half);
  fig.set(153, 100 * hp.side_lobe / s.p_max);
  hp.u_lo = lower_u(t, g, s.k_max, half);
  const bool scan_inside =
      s.scanned && s.scan_peak > g.first_scan_row() && s.scan_peak < g.last_scan_row();
  if (scan_inside) {
    v_on_scan(t, g, s.scan_peak, half, hp);
  } else {
    v_on_column(t, g, s.k_max, half, hp);
  }
  return hp;
}

// Arc sine in radians; nullopt beyond a magnitude of 1.
std::optional<double> arcsine(double x) {
  if (!(std::abs(x) <= 1)) return std::nullopt;
  return std::atan2(x, std::sqrt((1 + x) * (1 - x)));
}

// Beam deviation and half-power widths in degrees.
void beam_angles(const EvaluationContext& m, const EvaluationState& s, const HalfPower& hp,
                 Figures& fig) {
  const double g0 = m.params.par(40) * core::kInvTwoPi;
  const auto deviation = [&](params::ParamNo number, double centre) {
    const std::optional<double> a = arcsine(g0 * centre);
    if (a) {
      fig.set(number, *a * 180 * core::kInvPi);
    } else {
      fig.beyond_real_angles(number);
    }
    return a.has_value();
  };
  const auto width = [&](params::ParamNo number, double lo, double hi, double centre) {
    const std::optional<double> a = arcsine(g0 * (hi + centre));
    const std::optional<double> b = arcsine(g0 * (lo + centre));
    if (a && b) {
      fig.set(number, (*a - *b) * 180 * core::kInvPi);
    } else {
      fig.beyond_real_angles(number);
    }
  };
  const bool along_u = deviation(120, s.u_c);
  width(122, hp.u_lo, hp.u_hi, s.u_c);
  const bool along_v = deviation(121, s.v_c);
  width(123, hp.v_lo, hp.v_hi, s.v_c);
  if (along_u && along_v) {
    fig.set(130, std::sqrt(m.params.par(120) * m.params.par(120) +
                           m.params.par(121) * m.params.par(121)));
  } else {
    fig.beyond_real_angles(130);
  }
}

// Decentering loss, %, before it is stored (it may divide by zero).
double decentering_loss(const EvaluationContext& m, const PatternGrid& g,
                        const EvaluationState& s) {
  const rays::ApertureSamples& a = m.aperture;
  double sum = 0;
  for (int k = 0; k < s.field.count; ++k) {
    if (a.amp[k] > 0) sum += a.ref_amp[k];
  }
  return 100 * (1 - m.pattern.noph[g.centre] / (sum * sum));
}

// Spatial frequencies of the outputs and of the grid rows in units of lambda/D.
void to_lambda_over_d(EvaluationContext& m, const PatternGrid& g, const EvaluationState& s,
                      const HalfPower& hp, EvaluationResult& out) {
  const double gd = m.params.par(0) * core::kInvTwoPi;
  out.u_c = s.u_c * gd;
  out.u_hi = hp.u_hi * gd + s.u_c * gd;
  out.u_lo = hp.u_lo * gd + s.u_c * gd;
  out.v_c = s.v_c * gd;
  PatternTable& t = m.pattern;
  for (int k = 0; k < g.count; ++k) {
    store(t.u, k, t.u[k] * gd + s.u_c * gd);
    store(t.v, k, t.v[k] * gd + s.v_c * gd);
  }
}

// Losses, %, from the peak relative to the on-axis power without phase errors.
void losses(const EvaluationContext& m, const PatternGrid& g, const EvaluationState& s,
            double decentering, Figures& fig) {
  const double rho = s.p_max / m.pattern.noph[g.centre];
  const double spill = m.params.par(141);
  const double aberration = 100 * (1 - rho);
  fig.set(140, aberration);
  fig.set(142, 100 - (100 - spill) * (100 - aberration) / 100);
  fig.set(144, 100 - (100 - spill) * (100 - aberration) * (100 - decentering) / 10000);
  fig.set(154, 100 * (1 - rho * s.field.illpow / s.field.refpow));
}

// Residua against the phaseless pattern (negative index) or the reference
// pattern scaled to the same peak (index 2 or more), and their extremes.
// Indices 0 and 1 compute no reference: the residua and their extremes are 0.
void residua(EvaluationContext& m, const PatternGrid& g, const EvaluationState& s, Figures& fig) {
  PatternTable& t = m.pattern;
  const int ref = s.reference;
  double r_max = 0;
  for (int k = 0; k < g.count; ++k) r_max = std::max(r_max, double{t.ref[k]});
  if (ref < 0) {
    for (int k = 0; k < g.count; ++k) store(t.res, k, double{t.pow[k]} - t.noph[k]);
  } else if (ref >= 2 && r_max > 0) {
    for (int k = 0; k < g.count; ++k) store(t.res, k, t.pow[k] - s.p_max * t.ref[k] / r_max);
  } else {
    std::fill(t.res.begin(), t.res.begin() + g.count, core::Stored{0});
    if (ref >= 2) fig.residua_undefined();
  }
  if (ref == 0 || ref == 1) {
    m.params.par(151) = 0;
    m.params.par(152) = 0;
    return;
  }
  if (std::abs(ref) >= 2) {
    ResidueExtremes e{1000000000, -1000000000};
    for (int k = 0; k < g.count; ++k) {
      e.lowest = std::min(e.lowest, double{t.res[k]});
      e.highest = std::max(e.highest, double{t.res[k]});
    }
    m.residua = e;
  }
  fig.set(151, 100 * m.residua.lowest / s.p_max);
  fig.set(152, 100 * m.residua.highest / s.p_max);
}

}  // namespace

void beam_figures(EvaluationContext& m, const PatternGrid& g, const EvaluationState& s,
                  EvaluationResult& out, format::NoteSink& notes) {
  Figures fig(m.params);
  const HalfPower hp = half_power(m, g, s, fig);
  beam_angles(m, s, hp, fig);
  const double decentering = decentering_loss(m, g, s);
  fig.set(143, decentering);
  to_lambda_over_d(m, g, s, hp, out);
  losses(m, g, s, decentering, fig);
  residua(m, g, s, fig);
  fig.report(notes);
}

}  // namespace pattern
