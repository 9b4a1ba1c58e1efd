// The pattern plot page composer.
#include "plots/plot_page.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/numeric.h"
#include "rays/raytrace.h"

namespace plots {

namespace {

using Stored = core::Stored;

// Page constants, inches.
constexpr double kW = 7.0;   // panel width
constexpr double kH = 5.85;  // panel height
constexpr double kT = 0.1;   // text unit

constexpr float kMagnifiedShrink = 0.47f;  // vertical reduction of a magnified page
constexpr double kCapDistance = 1.4;       // grid points this close to the centre are capped
constexpr double kLowerPanelDrop = 4.3;    // the lower panel lies this far below the upper
constexpr double kSmallestDifference = 0.0001;
constexpr double kNoOffset = 0.0005;  // feed offsets up to this size (m) count as none
constexpr float kTwelfth = 1.0f / 12.0f;

// A page position or size, narrowed to the plot writer's single precision.
constexpr Stored page(double inches) { return static_cast<Stored>(inches); }

// The rows of one cut (or any run of rows) of a pattern table column.
std::span<const Stored> rows(const std::vector<Stored>& column, int first, int count) {
  return std::span<const Stored>(column).subspan(static_cast<std::size_t>(first),
                                                 static_cast<std::size_t>(count));
}

// x - trunc(x): the fractional part with the sign of x.
double fraction(double x) { return x - std::trunc(x); }

}  // namespace

PlotMode decode_plot_mode(int n) {
  PlotMode mode;
  mode.voltage = n % 10 != 0;
  mode.magnification = (n % 1000) / 10;
  mode.curve_mode = n / 1000 - 2;
  return mode;
}

// What one page works with: the inputs, the decoded mode and the scales of
// the upper panel.
struct PlotPage::Pass {
  Pass(const pattern::Model& model, const output::CycleValues& v,
       const pattern::EvaluationResult& r)
      : m(model), values(v), results(r), mode(decode_plot_mode(v.plot_mode)), nu(v.nu), nv(v.nv) {
    points = (nu + 1) * (nv + 1);
    grid_fits = nu >= 0 && nv >= 0 && points <= pattern::PatternTable::kRows;
    lifts = std::max(nv, 1);
    peak = v.peak_power > 0 ? v.peak_power : 1.0;
    if (magnified()) magnifier = 100.0f / static_cast<Stored>(std::abs(mode.magnification));
  }

  const pattern::Model& m;
  const output::CycleValues& values;
  const pattern::EvaluationResult& results;
  PlotMode mode;
  int nu = 0, nv = 0;
  int points = 0;           // rows of the pattern grid
  bool grid_fits = true;    // the grid lies inside the pattern table
  double lifts = 1;         // Nv as a divisor (a single cut counts as one lift)
  double peak = 1;          // PEAK
  double magnifier = 1;     // 100/|m| (single precision), 1 when m = 0
  int j_pk = 0;             // the cut holding the peak
  int c0 = 0;               // first row of the central cut
  double u_m = 0, v_m = 0;  // the central grid point
  double x0 = 0, xs = 1, ys = 1, cut_step = 0;
  double y0 = 0;              // the stack's running offset (Y0)
  double eta = 0.5;           // half-power level factor
  Stored shrink = 1.0f;       // s
  double x_lo = 0, x_hi = 0;  // half-power points on the page
  bool curves_refused = false;
  std::vector<Stored> work;  // the work line, Nu + 1 values

  bool magnified() const { return mode.magnification != 0; }
  bool near_centre(int k) const {
    const auto& t = m.tables.pattern;
    const double du = t.u[static_cast<std::size_t>(k)] - u_m;
    const double dv = t.v[static_cast<std::size_t>(k)] - v_m;
    return std::sqrt(du * du + dv * dv) < kCapDistance;
  }
};

void announce_files(const std::string& plot_path, format::RecordSink& console) {
  console.list("  See files  ===>  ", plot_path, " and .txt  (may be erased next time!!!)");
}

PlotPage::PlotPage(format::RecordSink& console, postscript::Clock clock)
    : writer_(console, std::move(clock)) {}

format::FileStatus PlotPage::compose(const pattern::Model& m, const output::CycleValues& values,
                                     const pattern::EvaluationResult& results,
                                     const std::string& plot_path, format::RecordSink& report,
                                     format::RecordSink& console) {
  Pass s(m, values, results);
  if (!s.grid_fits) {
    console.write("(A)", "  The pattern grid is larger than the pattern table: no curves drawn");
  }

  // A plot file that cannot be created leaves the writer closed: its
  // primitives then write nothing, and the report still gets its records.
  writer_.NEWDEV(plot_path, static_cast<int>(plot_path.size()));
  (void)writer_.PSINIT(1);  // PLOTND reports a failure to create the file
  draw_upper_frame(s);
  if (s.grid_fits) {
    draw_pattern_stack(s);
    draw_central_cut(s);
  }
  draw_title_and_axes(s);
  draw_beam_width_marks(s);
  if (std::abs(m.params.par(43)) >= 2) draw_lower_panel(s, report);
  if (!s.magnified()) draw_inset(s, console);
  const format::FileStatus plot = writer_.PLOTND();

  if (s.curves_refused) {
    console.write("(A)", "  Pattern cuts of more than 301 points cannot be drawn: no curves drawn");
  }
  if (!plot) console.write("(A)", plot.failure_line());
  return plot;
}

// The upper panel's frame and scales.
void PlotPage::draw_upper_frame(Pass& s) {
  writer_.SETCOLR(1, 0, 0);
  writer_.PLOT(0.3f, 4.5f, -3);
  writer_.RECTFILC(0, 0, kW, 0, page(kH), 0.9f, 1.0f, 0.9f);
  writer_.FACTOR(1.0f);
  writer_.SETCOLR(0, 0, 1);
  writer_.SETLW(0.01f);
  reset_horizon();
  if (!s.grid_fits) return;

  const auto& t = s.m.tables.pattern;
  const auto at = [](const std::vector<Stored>& column, int k) {
    return column[static_cast<std::size_t>(k)];
  };
  s.x0 = at(t.u, 0);
  const double span = std::max(static_cast<double>(at(t.u, s.nu)) - at(t.u, 0), 1.0);
  s.xs = kW / span;
  s.j_pk = s.results.k_max / (s.nu + 1);
  const double height = kH * (1 - 0.5 * s.j_pk / s.lifts);
  s.ys = s.mode.voltage ? height / std::sqrt(s.peak) : height / s.peak;
  s.eta = s.mode.voltage ? std::sqrt(0.5) : 0.5;
  s.cut_step = 0.5 * kH / s.lifts / s.ys;
  s.c0 = (s.nu + 1) * (s.nv / 2);
  s.v_m = at(t.v, s.c0);
  s.u_m = at(t.u, s.c0 + s.nu / 2);
  s.shrink = s.magnified() ? kMagnifiedShrink : 1.0f;
  s.work.assign(static_cast<std::size_t>(s.nu) + 1, 0.0f);
}

// The stacked cuts, front to back.
void PlotPage::draw_pattern_stack(Pass& s) {
  const auto& t = s.m.tables.pattern;
  const auto peak = static_cast<Stored>(s.peak);
  s.y0 = 0;
  for (int j = 0; j <= s.nv; ++j) {
    const int first = (s.nu + 1) * j;
    for (int i = 0; i <= s.nu; ++i) {
      const auto k = static_cast<std::size_t>(first + i);
      Stored w = t.pow[k];
      if (s.magnified()) {
        w = static_cast<Stored>(s.magnifier) * w;
        if (s.near_centre(first + i)) w = std::min(w, peak);
      }
      if (s.mode.voltage) w = std::sqrt(w);
      s.work[static_cast<std::size_t>(i)] = w;
    }
    graph(s, rows(t.u, first, s.nu + 1), s.work, rows(t.noph, first, s.nu + 1), s.x0, s.y0,
          s.ys * s.shrink);
    s.y0 -= s.cut_step / s.shrink;
  }
}

// The central cut once more, whole, over the others.
void PlotPage::draw_central_cut(Pass& s) {
  const auto& t = s.m.tables.pattern;
  reset_horizon();
  writer_.SETCOLR(0.5f, 0, 0);
  writer_.SETLW(0.03f);
  const auto root_peak = static_cast<Stored>(std::sqrt(s.peak));
  const auto root_magnifier = static_cast<Stored>(std::sqrt(s.magnifier));
  for (int i = 0; i <= s.nu; ++i) {
    Stored w = std::sqrt(t.pow[static_cast<std::size_t>(s.c0 + i)]);
    if (s.magnified()) {
      w = root_magnifier * w;
      if (s.near_centre(s.c0 + i)) w = std::min(w, root_peak);
    }
    if (!s.mode.voltage) w = w * w;
    s.work[static_cast<std::size_t>(i)] = w;
  }
  const double y0 = (s.nv / 2 + 1) * s.cut_step / s.shrink + s.y0;
  graph(s, rows(t.u, s.c0, s.nu + 1), s.work, rows(t.noph, s.c0, s.nu + 1), s.x0, y0,
        s.ys * s.shrink);
}

// The title, the axes and their end values.
void PlotPage::draw_title_and_axes(const Pass& s) {
  const auto& p = s.m.params;
  writer_.SETCOLR(0, 0, 0);
  writer_.SETLW(0.04f);
  writer_.SETFNT(30);
  const std::string title = format::record(
      "(A,I4,A,F5.1,A)", s.mode.voltage ? "Voltage pattern of" : "Power pattern of",
      static_cast<int>(p.par(0)), " m Cassegrain antenna at", s.values.frequency, " GHz");
  writer_.KEKSYMC(0.5 * kW, page(kH + 3 * kT), page(1.7 * kT), title, 0, s.mode.voltage ? 56 : 54,
                  1);

  const auto line = [this](double x1, double y1, double x2, double y2) {
    pen(x1, y1, 3);
    pen(x2, y2, 2);
  };
  line(kW, 0, -0.02, 0);
  line(0, 0, 0, kH);
  line(0.5 * kW, 0, 0.5 * kW, 2 * kT);
  line(kW, -0.02, kW, 2 * kT);
  line(0, 0.25 * kH, 2 * kT, 0.25 * kH);

  const double u_c = s.results.u_c, v_c = s.results.v_c;
  writer_.KEKSYMC(page(2 * kT), page(-2.75 * kT), page(2 * kT), "u", 0, 1, 0);
  writer_.KEKNUM(0.5 * kW, page(-3 * kT), page(1.8 * kT), page(u_c), 0, 3, 1);
  writer_.KEKNUM(kW, page(-3 * kT), page(1.8 * kT), page(u_c + p.par(33)), 0, 3, 2);
  writer_.KEKSYMC(page(-2 * kT), page(0.5 * kH), page(1.8 * kT), "v", 90, 1, 1);
  writer_.KEKNUM(page(-2 * kT), page(0.25 * kH), page(1.8 * kT), page(v_c), 90, 3, 1);
  writer_.KEKNUM(page(-2 * kT), page(-3 * kT), page(1.8 * kT), page(v_c - p.par(34)), 90, 3, 0);
}

// The half-power level between the traced half-power points, arrowheads at
// the closed-form beam width, and the traced width in arc minutes.
void PlotPage::draw_beam_width_marks(Pass& s) {
  const auto& p = s.m.params;
  const double y_h = s.magnified() ? 0.94 * kH : 0.25 * kH + 0.75 * kH * s.eta;
  const double b = kW * p.par(124) * core::kPi / 360 * p.par(0) / p.par(40) / (2 * p.par(33));
  s.x_lo = (s.results.u_lo - s.x0) * s.xs;
  s.x_hi = (s.results.u_hi - s.x0) * s.xs;
  pen(s.x_lo, y_h, 3);
  pen(s.x_hi, y_h, 2);
  if (std::isfinite(b)) {
    writer_.AROHED(page(0.5 * kW - b), page(y_h - 0.07), 0, 0.08f, 18, 0);
    writer_.AROHED(page(0.5 * kW + b), page(y_h - 0.07), 0, 0.08f, 18, 0);
  }
  const std::string width = format::record("(F6.2,'''')", 60 * p.par(122));
  writer_.KEKSYMC(page(0.5 * (s.x_lo + s.x_hi)), page(y_h + kT), page(1.4 * kT), width, 0, 7, 1);
  writer_.KEKSYMC(0.5 * kW, page(y_h - 2.8 * kT), page(1.3 * kT), "HPBW0", 0, 5, 1);
}

// The residual pattern with its scale bar, losses and beam-width sketch; the
// central sections of the residua go to the report.
void PlotPage::draw_lower_panel(Pass& s, format::RecordSink& report) {
  const auto& p = s.m.params;
  const double y_scale = kH * (1 - 0.5 * s.j_pk / s.lifts) / s.peak;
  const double cut_step = 0.5 * kH / s.lifts / y_scale;
  pen(0, -kLowerPanelDrop, -3);
  writer_.SETLW(0.007f);
  writer_.SETCOLR(1, 0, 0);

  const double d_hi = 0.01 * p.par(152) * s.peak;
  const double d_lo = 0.01 * p.par(151) * s.peak;
  const double d =
      std::max(d_hi <= kSmallestDifference ? kSmallestDifference : d_hi, std::abs(d_lo));
  const double gain = 0.3 * s.peak / d;

  if (s.grid_fits) {
    write_residue_sections(s, report);
    // A copy of the residua lifted so that the lowest lies at 0 and the
    // largest magnitude at 0.3 PEAK, drawn; the pattern table is only read.
    const auto& res = s.m.tables.pattern.res;
    const auto n = static_cast<std::size_t>(s.points);
    std::vector<Stored> lifted(n);
    for (std::size_t k = 0; k < n; ++k) lifted[k] = static_cast<Stored>((res[k] - d_lo) * gain);
    draw_residual_stack(s, lifted, y_scale, cut_step);
  }
  draw_lower_texts(s, y_scale, gain, d);
}

// The two central sections of the residua, as report records.
void PlotPage::write_residue_sections(const Pass& s, format::RecordSink& report) {
  const auto& t = s.m.tables.pattern;
  const auto section = [&](const char* title, int count, int first, int stride) {
    std::vector<format::Item> items{std::string_view(title), count};
    for (int n = 0; n < count; ++n) {
      const auto k = static_cast<std::size_t>(first + n * stride);
      items.insert(items.end(),
                   {format::to_item(t.u[k]), format::to_item(t.v[k]), format::to_item(t.res[k])});
    }
    report.write_items("(/,A,I5,/,(1X,3F11.2))", items);
  };
  section(" Central section (u,v0,Difference); Nu =", s.nu + 1, s.c0, 1);
  section(" Central section (u0,v,Difference); Nv =", s.nv + 1, s.nu / 2, s.nu + 1);
}

void PlotPage::draw_residual_stack(Pass& s, const std::vector<Stored>& lifted, double y_scale,
                                   double cut_step) {
  const auto& t = s.m.tables.pattern;
  const double x0 = t.u[0];
  double y0 = lifted[0];
  reset_horizon();
  for (int j = 0; j <= s.nv; ++j) {
    const int first = (s.nu + 1) * j;
    graph(s, rows(t.u, first, s.nu + 1), rows(lifted, first, s.nu + 1),
          rows(t.noph, first, s.nu + 1), x0, y0, y_scale);
    y0 -= cut_step;
  }
  writer_.SETCOLR(0, 0, 0.5f);
  writer_.SETLW(0.03f);
  reset_horizon();
  graph(s, rows(t.u, s.c0, s.nu + 1), rows(lifted, s.c0, s.nu + 1), rows(t.noph, s.c0, s.nu + 1),
        x0, (s.nv / 2 + 1) * cut_step + y0, y_scale);
}

// The lower panel's title, scale bar, losses and beam-width sketch.
void PlotPage::draw_lower_texts(const Pass& s, double y_scale, double gain, double d) {
  const auto& p = s.m.params;
  writer_.SETCOLR(0, 0, 0);
  const double x_off = p.par(20), y_off = p.par(21);
  double offset = std::abs(x_off) < std::abs(y_off) ? y_off : x_off;
  if (x_off != 0 && y_off != 0) offset = std::sqrt(x_off * x_off + y_off * y_off);
  if (std::abs(offset) <= kNoOffset) {
    writer_.KEKSYMC(0.5 * kW, 0.5 * kH + 4.5 * kT, page(1.7 * kT),
                    "Power pattern distortions due to offset(s)", 0, 42, 1);
  } else {
    const std::string title =
        format::record("(A,F7.3,' m')", "Power pattern distortions with feed offset of", offset);
    writer_.KEKSYMC(0.5 * kW, page(0.5 * kH + 3 * kT), page(1.7 * kT), title, 0, 54, 1);
  }

  writer_.SETLW(0.04f);
  draw_scale_bar(s, y_scale, gain, d);
  const std::string spill = format::record("(A,F6.3,' %')", "Spillover loss =", p.par(141));
  writer_.KEKSYMC(page(kW - kT), page(-3 * kT), page(1.6 * kT), spill, 0, 24, 2);
  const std::string aberration = format::record("(A,F6.3,' %')", "Aberration loss =", p.par(140));
  writer_.KEKSYMC(page(kT), page(-3 * kT), page(1.6 * kT), aberration, 0, 25, 0);

  // The beam-width sketch: the traced half-power width as a bracket.
  const double y_s = 0.5 * kH - 5.5 * kT;
  const double w_h = 0.5 * (s.x_hi - s.x_lo);
  const double left = 0.5 * kW - w_h, right = 0.5 * kW + w_h;
  pen(left, y_s + 3.5 * kT, 3);
  pen(left, y_s + 1.5 * kT, 2);
  pen(left, y_s + 2.5 * kT, 2);
  pen(right, y_s + 2.5 * kT, 2);
  pen(right, y_s + 3.5 * kT, 2);
  pen(right, y_s + 1.5 * kT, 2);
  writer_.KEKSYMC(0.5 * kW, page(y_s + 3.5 * kT), page(1.4 * kT), "HPBW", 0, 4, 1);
}

// The scale bar: q percent of the peak (in the residual stack's units),
// doubled when the bar would be shorter than a twelfth of the panel.
void PlotPage::draw_scale_bar(const Pass& s, double y_scale, double gain, double d) {
  double q = d / s.peak * 100;
  if (0.01 * q * y_scale * gain * s.peak < kH * kTwelfth) q = 2 * q;
  const double bar = s.peak * gain * 0.01 * q * y_scale;
  const std::string scale =
      q < 0.01 ? format::record("(1P,G7.1e1,' %')", q) : format::record("(F7.3,' %')", q);
  const double x_bar = 0.1 * kW, y_bar = 0.25 * kH;
  pen(x_bar - kT, y_bar + bar, 3);
  pen(x_bar + kT, y_bar + bar, 2);
  pen(x_bar, y_bar + bar, 2);
  pen(x_bar, y_bar, 2);
  pen(x_bar + kT, y_bar, 2);
  pen(x_bar - kT, y_bar, 2);
  writer_.KEKSYMC(page(x_bar + kT), page(y_bar + 0.5 * bar - kT), page(1.6 * kT), scale, 0, 9, 0);
}

// The aperture as the ray trace sees it: one dot per ray, coloured by its
// phase relative to the central ray and by its amplitude, the subreflector's
// outline and the axis arrows.
void PlotPage::draw_inset(Pass& s, format::RecordSink& console) {
  auto& p = s.m.params;
  const double D = p.par(0), xs_max = p.par(3), x_c = s.values.aperture_centre;
  pen(kW - 1.2, 8.8, -3);
  const auto sigma = static_cast<Stored>(2.4 / D);
  writer_.SETCOLR(0.8f, 0.5f, 0.2f);
  writer_.SETLW(0.01f);
  writer_.CIRCLE(0, 0, static_cast<Stored>(0.5 * D * sigma), 0);
  draw_ray_dots(s, sigma, console);

  writer_.SETCOLR(0.6f, 0, 0.6f);
  const double e = xs_max - p.par(84);
  writer_.CIRCLE(static_cast<Stored>(((p.par(84) + xs_max) / 2 - x_c) * sigma), 0,
                 static_cast<Stored>(0.5 * e * sigma), 0);

  writer_.SETCOLR(0.75f, 0, 0);
  const double g = std::max(0.5 * e, 0.125 * D);
  const double a_x = g + xs_max - x_c, a_y = g + 0.5 * e;
  const auto axis = static_cast<Stored>(-x_c * sigma);
  writer_.CIRCLE(axis, 0, 0.025f, 1);
  writer_.ARROW(axis, 0, static_cast<Stored>(a_x * sigma), 0, 0.13f, 20, 0);
  writer_.ARROW(axis, 0, axis, static_cast<Stored>(a_y * sigma), 0.13f, 20, 0);
  writer_.KEKSYMC(static_cast<Stored>(a_x * sigma + 0.5 * kT), static_cast<Stored>(-0.5 * kT),
                  page(1.8 * kT), "x/u", 0, 3, 0);
  writer_.KEKSYMC(axis, static_cast<Stored>(a_y * sigma + kT), page(1.8 * kT), "y/v", 0, 3, 1);
}

// One dot per ray; the central ray gives the reference phase.
void PlotPage::draw_ray_dots(Pass& s, Stored sigma, format::RecordSink& console) {
  const auto& p = s.m.params;
  const auto& a = s.m.tables.aperture;
  const int count = std::min(s.results.ray_count, static_cast<int>(a.amp.size()));
  if (count <= 0) return;
  const auto radius =
      static_cast<Stored>(std::sqrt(15000.0f / static_cast<Stored>(count)) * 0.006f);

  const rays::RayResult central = rays::RAYTRACE(p, s.values.aperture_centre, 0.0);
  rays::warn_negative_distance(central, console);
  const double f_c = fraction(central.path / p.par(40));

  for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
    const double amp = std::clamp(static_cast<double>(a.amp[k]), 0.0, 1.0);
    if (amp == 0) {
      writer_.SETCOLR(1.0f, 0.0f, 0.2f);
    } else {
      const double red = fraction(1 + a.phase[k] / (2 * core::kPi) - f_c);
      writer_.SETCOLR(static_cast<Stored>(red), static_cast<Stored>(0.4 * amp + 0.6),
                      static_cast<Stored>(0.7 * (1 - amp) + 0.3));
    }
    writer_.CIRCLE(sigma * a.x[k], sigma * a.y[k], radius, 1);
  }
}

void PlotPage::graph(Pass& s, std::span<const Stored> x, std::span<const Stored> y,
                     std::span<const Stored> e, double x0, double y0, double ys) {
  const GraphStatus status = drawer_.GRAPH(writer_, x, y, e, s.nu, x0, s.xs, y0, ys,
                                           static_cast<Stored>(kH), s.mode.curve_mode);
  if (status != GraphStatus::Done) s.curves_refused = true;
}

void PlotPage::pen(double x, double y, int code) {
  writer_.PLOT(static_cast<Stored>(x), static_cast<Stored>(y), code);
}

void PlotPage::reset_horizon() {
  const std::span<const Stored> none;
  drawer_.GRAPH(writer_, none, none, none, 0, 0, 1, 0, 1, 0, 0);
}

}  // namespace plots
