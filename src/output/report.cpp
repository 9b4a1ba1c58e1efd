/*
 * Writes the text report of one output pass as a fixed sequence of blocks. Each block builds a
 * list of items and hands it, with a Fortran-style layout, to the record sink, so the item order
 * of each list must follow its layout field by field. cycle_values derives the per-pass figures
 * that several blocks share, and write_report calls the blocks in report order. SampleWalk
 * recomputes the aperture sampling grid and counts the traced points, and that counter is used as
 * an index into the stored aperture arrays. pattern_block reads the pattern table as rows of width
 * Nu + 1.
 */
#include "output/report.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/numeric.h"
#include "geometry/formulae.h"
#include "pattern/grid_request.h"
#include "rays/feed_array.h"

namespace output {

namespace {

using format::Item;

// Radians to degrees: multiplying by 180/pi turns pi/2 into 90.
constexpr double kDegrees = 180.0 / core::kPi;

// Truncation towards zero into [lo, hi]; NaN gives lo.
int truncated(double v, int lo, int hi) {
  // The test is written as !(v > lo) so that NaN, which fails every comparison, falls to lo; e.g.
  // truncated(-2.7, -5, 5) gives -2 and truncated(12.0, 0, 10) gives 10.
  if (!(v > lo)) return lo;
  if (v >= hi) return hi;
  return static_cast<int>(v);
}

// The en dash of the two rim-distance labels, one byte in the report.
constexpr char kDash[] = "\x96";

// Appends one labelled row: the label, its values and the unit text.
void add_row(std::vector<Item>& items, std::string_view label, std::initializer_list<double> values,
             std::string_view unit) {
  items.emplace_back(label);
  for (const double v : values) items.emplace_back(v);
  items.emplace_back(unit);
}

void geometry_block(const params::ParameterTable& p, const CycleValues& v,
                    format::RecordSink& out) {
  // By the labels below, parameters 00, 01, 02 and 04 are D, X, f and h; 110 and 111 are the
  // hyperbola's a and c, and 104 and 103 are the magnification M and the effective focal length F.
  const double d = p.par(0), x = p.par(1), f = p.par(2), h = p.par(4);
  const double a = p.par(110), c = p.par(111), m = p.par(104), big_f = p.par(103);
  const std::string axis_label = std::string("Axis ") + kDash + " subreflector outer edge distance";
  const std::string focus_label =
      std::string("Prime focus ") + kDash + " subreflector outer edge distance";
  // Twice the difference of atan((X + D)/2F) and atan(X/2F), in radians until its row converts it
  // to degrees.
  const double subtended = 2 * (std::atan((x + d) / (2 * big_f)) - std::atan(x / (2 * big_f)));

  // The title fills the layout's leading A, and every row after it fills one repeat of (label,
  // value at column 55, unit), so each row here must carry exactly one value.
  std::vector<Item> items = {"       Cassegrain radio telescope parameters"};
  add_row(items, "Circular aperture diameter, D", {d}, "m");
  add_row(items, "Dish size ('vertical' diameter), D2", {p.par(62)}, "m");
  add_row(items, "Focal length of primary mirror, f", {f}, "m");
  add_row(items, "Focal ratio of primary mirror, f/D", {p.par(60)}, " ");
  add_row(items, "Focal ratio of parent paraboloid, f/D_parent", {p.par(61)}, " ");
  // The F-number is computed here from f times M and does not use parameter 103.
  add_row(items, "Telescope F-number (or F/#): F_eff/D", {f * m / d}, " ");
  // Half the vertical diameter D2 minus parameter 64, the deepest point's coordinate measured from
  // the dish edge.
  add_row(items, "Deepest dish point is off mid point by", {0.5 * p.par(62) - p.par(64)}, "m");
  add_row(items, "Dish depth, g_max", {p.par(63)}, "m");
  add_row(items, "Dish subtended angle - vertical plane", {p.par(70)}, "deg");
  add_row(items, "Dish subtended angle - laterally", {p.par(71)}, "deg");
  add_row(items, "Dish separation from axis, x1", {x}, "m");
  // The outer dish edge lies D beyond the inner edge at X.
  add_row(items, "Axis to outermost dish point, x2", {d + x}, "m");
  add_row(items, "Height of secondary focus above paraboloid vertex, h", {h}, "m");
  add_row(items, axis_label, {p.par(3)}, "m");
  // This is the only geometry row that takes its value from CycleValues and not from the table.
  add_row(items, focus_label, {v.rim_distance}, "m");
  add_row(items, "Prime focus to hyperboloid vertex, f1=c-a", {c - a}, "m");
  add_row(items, "Secondary focus to hyperboloid vertex, f2=c+a", {a + c}, "m");
  add_row(items, "Secondary interfocal length, f1+f2=2c", {2 * c}, "m");
  add_row(items, "Eccentricity of the hyperboloid, e=c/a", {c / a}, " ");
  add_row(items, "Ray path difference to the foci, (f-h)a/c", {(f - h) * a / c}, "m");
  add_row(items, "Cassegrain telescope magnification, M=f2/f1", {m}, " ");
  add_row(items, "Effective focal length, F=M*f", {big_f}, "m");
  add_row(items, "Aperture center angle as seen from sec. focus", {p.par(92)}, "deg");
  add_row(items, "Subreflector physical center angle", {p.par(91)}, "deg");
  add_row(items, "Subreflector subtended angle", {subtended * kDegrees}, "deg");
  add_row(items, "Subreflector size in vertical plane", {p.par(82)}, "m");
  add_row(items, "Subreflector lateral size at center", {p.par(80)}, "m");
  add_row(items, "Subreflector depth at center", {p.par(83)}, "m");
  out.write_items("(A,/,(1X,A,T55,F9.3,1X,A))", items);
}

void offsets_block(const params::ParameterTable& p, const CycleValues& v,
                   const pattern::EvaluationResult& r, format::RecordSink& out) {
  std::vector<Item> items;
  // The pivot's y is written as 0, because the table holds only the pivot's x and z (parameters 50
  // and 51).
  add_row(items, "Subreflector pivot coordinates, x,y,z", {p.par(50), 0.0, p.par(51)}, "m");
  add_row(items, "Subreflector tilt towards +ve X and Y", {p.par(13), p.par(14)}, "deg");
  add_row(items, "Subreflector offsets in x, y and z", {p.par(10), p.par(11), p.par(12)}, "m");
  add_row(items, "Feed offsets in x, y and z", {p.par(20), p.par(21), p.par(22)}, "m");
  add_row(items, "Feed pattern nominal angles wrt YZ,XZ planes", {r.phi_x, r.phi_y}, "deg");
  add_row(items, " and respective offsets", {p.par(23), p.par(24)}, "deg");
  // The frequency in GHz comes from CycleValues, and the wavelength is parameter 40 in metres
  // times 100 for centimetres; the unit text names only the second value.
  add_row(items, "Observing frequncy [GHz] and wavelength", {v.frequency, 100 * p.par(40)}, "cm");
  // The layout's groups follow the rows above in turn: three values, two values, two rows of
  // three, then two-value rows for the rest. Adding or moving a row means changing this layout
  // too.
  out.write_items(
      "((1X,A,T40,3F8.3,1X,A),/,1X,A,T48,2F8.3,1X,A,2(/,1X,A,T40,3F8.3,1X,A),/,"
      "(1X,A,T48,2F8.3,1X,A))",
      items);
}

void beam_block(const params::ParameterTable& p, const CycleValues& v,
                const pattern::EvaluationResult& r, format::RecordSink& out) {
  std::vector<Item> items;
  add_row(items, " Assumed z-coordinate for aperture plane", {p.par(42)}, " m");
  // The ray count is an integer with no unit, which matches the layout's second group (A, I9);
  // add_row would append a double and a unit item.
  items.insert(items.end(), {" Number of rays traced", r.ray_count});
  // bins_code packs both bin counts into one number that is printed with three decimals.
  add_row(items, " Number of pattern bins in u.v dimensions", {v.bins_code}, " ");
  // Each span is twice the +/- range held in parameters 33 and 34.
  add_row(items, " Span of u coordinate [spacial cycles]", {2 * p.par(33)}, " ");
  add_row(items, " Span of v coordinate", {2 * p.par(34)}, " ");
  add_row(items, " Beam offset, vertically (downward +ve) ", {p.par(120)}, " deg");
  add_row(items, " Beam offset, laterally (leftward +ve)", {p.par(121)}, " deg");
  // Parameter 122 is in degrees, so times 60 gives arcminutes, whose unit is written as an
  // apostrophe.
  add_row(items, " HPBW, beamwidth in vertical plane", {60 * p.par(122)}, " '");
  add_row(items, "   same in orthogonal plane (laterally)", {60 * p.par(123)}, " '");
  add_row(items, " Free space illumination taper or just asymmetry", {v.free_space_taper}, " dB");
  add_row(items, " Feed illumination taper at the edge", {p.par(41)}, " dB");
  add_row(items, " Ray tracing aberration loss", {p.par(140)}, " %");
  add_row(items, " Ray tracing spillover loss", {p.par(141)}, " %");
  add_row(items, " Loss due to decentered illumination", {p.par(143)}, " %");
  out.write_items("(1(A,T55,F9.3,A,/),1(A,T55,I9,/),(A,T55,F9.3,A))", items);
}

void distortion_block(const params::ParameterTable& p, format::RecordSink& out) {
  // Distortions are printed only when parameter 43, the reference pattern index, has a magnitude
  // of 2 or more; e.g. -1.5 and 1 print nothing.
  if (std::abs(p.par(43)) < 2) return;
  out.write("(A,T46,2F9.3,A)", " Pattern distortions range (min and max):", p.par(151), p.par(152),
            " %", " ");
}

// One record of the feed table per quantity: the row's values of feeds 1..ny.
void feed_row(format::LayoutText layout, const Item* lead, const auto& values, int row, int ny,
              format::RecordSink& out) {
  std::vector<Item> items;
  if (lead) items.push_back(*lead);
  // values is flat, with ny entries per array row, so row i and column j sit at i*ny + j; the
  // caller's row must stay below nx.
  for (int j = 0; j < ny; ++j) items.emplace_back(values[static_cast<std::size_t>(row * ny + j)]);
  out.write_items(layout, items);
}

void feed_array_block(const params::ParameterTable& p, const rays::FeedTable& feeds,
                      format::RecordSink& out) {
  const rays::ArraySize n = rays::array_size(p.par(30));
  // A single feed, or none, prints no table at all.
  if (n.nx * n.ny <= 1) return;
  std::vector<Item> heading = {"   Feed array offsets [m], amplitudes and phases [rad]",
                               " Array size", n.nx, n.ny};
  // After the two array sizes, the column headings are the feed numbers 1 to ny.
  for (int j = 1; j <= n.ny; ++j) heading.emplace_back(j);
  out.write_items("(A,/,A,2I3,/,1X,'FNo',I7,34I8)", heading);
  for (int i = 0; i < n.nx; ++i) {
    // Each array row carries its number on the x line only; the y, z, amplitude and phase lines
    // start with their letter.
    const Item number{i + 1};
    feed_row("(1X,I3,'x',35F8.3)", &number, feeds.x, i, n.ny, out);
    feed_row("(4X,'y',35F8.3)", nullptr, feeds.y, i, n.ny, out);
    feed_row("(4X,'z',35F8.3)", nullptr, feeds.z, i, n.ny, out);
    feed_row("(4X,'a',35F8.3)", nullptr, feeds.amp, i, n.ny, out);
    feed_row("(4X,'p',35F8.3)", nullptr, feeds.phase, i, n.ny, out);
  }
  out.list();
}

// The aperture samples along the two central lines of the aperture grid.
class SampleWalk {
 public:
  SampleWalk(const params::ParameterTable& p, const rays::ApertureSamples& a, double x_c,
             format::RecordSink& out)
      : a_(a), out_(out), d_(p.par(0)), x_c_(x_c), shadow_(p.par(3)) {
    // The integer part of parameter 30, truncated towards zero and held within the aperture
    // capacity in either sign, is N, the number of rays per radius.
    n_ = truncated(p.par(30), -rays::kApertureCapacity, rays::kApertureCapacity);
    // 2N + 1 steps span the diameter; e.g. D = 80 and N = 20 give a step of 80/41, about 1.951 m.
    step_ = d_ / (2 * n_ + 1);
  }
  int rays_per_diameter() const { return 2 * n_ + 1; }
  double step() const { return step_; }

  // Rows i = -N..N of the grid, writing the ray on the x-axis of each row;
  // returns the counter at the start of row 0.
  int along_x() {
    int k = 0, k0 = 0;
    for (int i = -n_; i <= n_; ++i) {
      const double x = i * step_;
      // m is the half-width of row i in steps, taken from the chord at x. Past the rim the root is
      // NaN and truncated gives -1, so the inner loop does not run. At x = 0 with N = 20:
      // sqrt(1600)/1.951 = 20.5, which truncates to 20 = N.
      const int m = truncated(std::sqrt(d_ * d_ / 4 - x * x) / step_, -1, n_ + 1);
      // The count before row 0 is kept so that across_x can restart the numbering of the centre
      // row.
      if (i == 0) k0 = k;
      // Once k reaches the capacity, no later row's rays are counted, so k stays the same for the
      // rest of the walk.
      if (k >= capacity()) {  // no stored ray can be read any more: test the axis point only
        write_point(k, x, 0.0, traced(x, 0.0));
        continue;
      }
      // k counts traced points row by row in grid order and stands for the 1-based index of a
      // stored ray; only the j = 0 point of each row is written.
      for (int j = -m; j <= m; ++j) {
        const double y = j * step_;
        const bool ray = traced(x, y);
        if (ray) ++k;
        if (j == 0) write_point(k, x, y, ray);
      }
    }
    return k0;
  }

  // Row 0 of the grid, from the counter at its start.
  void across_x(int k) {
    // Row 0 spans j = -N to N, the same range along_x gives it, so when started from k0 the
    // counter names the same stored rays; here every point of the row is written.
    for (int j = -n_; j <= n_; ++j) {
      const double y = j * step_;
      const bool ray = traced(0.0, y);
      if (ray) ++k;
      write_point(k, 0.0, y, ray);
    }
  }

 private:
  int capacity() const { return static_cast<int>(a_.x.size()); }
  bool traced(double x, double y) const {
    // A point counts as traced when its distance from the axis, with x shifted by the aperture
    // centre x_c, is at least parameter 03; nearer points are neither counted nor read.
    return std::sqrt((x + x_c_) * (x + x_c_) + y * y) >= shadow_;
  }
  // Ray k (counted from 1) when the point was traced and is stored, otherwise
  // the grid point with zero amplitude and phase.
  void write_point(int k, double x, double y, bool ray) {
    constexpr std::string_view kLayout = "(2F10.4,2F9.5)";
    // k counts from 1, so a k of 0 or one beyond the arrays falls back to writing the bare grid
    // point.
    if (ray && k >= 1 && k <= capacity()) {
      const auto e = static_cast<std::size_t>(k - 1);
      out_.write(kLayout, a_.x[e], a_.y[e], a_.amp[e], a_.phase[e]);
    } else {
      out_.write(kLayout, x, y, 0.0, 0.0);
    }
  }

  const rays::ApertureSamples& a_;
  format::RecordSink& out_;
  double d_, x_c_, shadow_;
  int n_ = 0;
  double step_ = 0;
};

void ray_block(const pattern::Model& m, const pattern::EvaluationResult& r, double x_c,
               format::RecordSink& out) {
  // The walk is built first because its N and step also go into the header.
  SampleWalk walk(m.params, m.tables.aperture, x_c, out);
  out.write("(A,/,A,I5,A,I3,A,F10.7,A,/,A)",
            " Ray data - sample of amplitude distribution on aperture", " No of rays:", r.ray_count,
            ".  Rays per diameter:", walk.rays_per_diameter(), ".  Step:", walk.step(), " m",
            "    (x [m],    y [m],  Ampl,  Phase [rad])");
  out.list(" Section along x-axis");
  const int k0 = walk.along_x();
  out.list(" Central section perpendicular to x-axis");
  walk.across_x(k0);
}

// The five pattern columns of the rows k = (Nu + 1) j + i that `row_of` gives
// for t = 0..last, as long as they lie inside the table.
template <class RowOf>
void append_section(const pattern::PatternTable& t, int last, RowOf row_of,
                    std::vector<Item>& items) {
  for (int s = 0; s <= last; ++s) {
    const long long k = row_of(s);
    // The first row outside the table ends the section, so a section may come out short.
    if (k < 0 || k >= pattern::PatternTable::kRows) break;
    const auto e = static_cast<std::size_t>(k);
    items.insert(items.end(), {t.u[e], t.v[e], t.pow[e], t.noph[e], t.ref[e]});
  }
}

void pattern_block(const pattern::PatternTable& t, const CycleValues& v, format::RecordSink& out) {
  // The row width is a long long so that the row products below do not overflow int.
  const long long width = v.nu + 1LL;
  std::vector<Item> along_u = {
      "  Power spectra", " Central section (u,v0,Power,PowerNoPhase,RefPattern); Nu =", v.nu + 1};
  // Along u: row j = Nv/2 (integer division) and i = 0 to Nu; with Nu = Nv = 24 this gives k =
  // 25*12 + i, rows 300 to 324.
  append_section(
      t, v.nu, [&](int i) { return width * (v.nv / 2) + i; }, along_u);
  out.write_items("(/,A,/,A,I5,/,(1X,2F10.4,3F12.1))", along_u);

  std::vector<Item> along_v = {" Central section (u0,v,Power,PowerNoPhase,RefPattern); Nv =",
                               v.nv + 1};
  // Along v: column i = Nu/2 and j = 0 to Nv, with k stepping by the width; for Nu = Nv = 24, k
  // runs 12, 37, and so on up to 612.
  append_section(
      t, v.nv, [&](int j) { return width * j + v.nu / 2; }, along_v);
  out.write_items("(/,A,I5,/,(1X,2F10.4,3F12.1))", along_v);
}

}  // namespace

CycleValues cycle_values(const params::ParameterTable& p, const pattern::EvaluationResult& results,
                         int plot_mode) {
  CycleValues v;
  v.plot_mode = plot_mode;
  // The peak power is kept as a magnitude.
  v.peak_power = std::abs(results.p_max);
  // 0.299792458 is the speed of light in metres per nanosecond, so dividing it by the wavelength
  // in metres (parameter 40) gives GHz; 0.06 m gives about 4.997 GHz.
  v.frequency = 0.299792458 / p.par(40);
  const pattern::GridRequest grid = pattern::grid_request(p);
  v.nu = grid.nu;
  v.nv = grid.nv;
  v.pattern_points = grid.points();
  const double d = p.par(0), x = p.par(1), f = p.par(2);
  // E.g. D = 80, X = 10, f = 63 and parameter 03 = 10 give 10*(63/90 + 90/252) = 10*(0.7 + 0.357)
  // = 10.571 m.
  v.rim_distance = p.par(3) * (f / (d + x) + (d + x) / (4 * f));
  // Both grid counts go into one number: |parameter 31| + 1 as the integer part and |parameter 32|
  // + 1 in thousandths, so 24 and 24 give 25.025.
  v.bins_code = (std::abs(p.par(31)) + 1) + (std::abs(p.par(32)) + 1) * 0.001;
  // The rim-to-maximum amplitude ratio in dB, positive for a ratio below 1; a ratio of 0.5 gives
  // 6.02 dB and a ratio of 1 gives 0.
  v.free_space_taper = -20 * std::log10(p.par(114));
  v.aperture_centre = aperture_centre(p);
  return v;
}

// E.g. D = 80 and X = 10 give 50.
double aperture_centre(const params::ParameterTable& p) { return p.par(0) / 2 + p.par(1); }

void write_report(const pattern::Model& m, const CycleValues& values,
                  const pattern::EvaluationResult& results, format::RecordSink& report) {
  const params::ParameterTable& p = m.params;
  // The blocks write in report order, and each of them only reads the model, values and results.
  geometry_block(p, values, report);
  offsets_block(p, values, results, report);
  beam_block(p, values, results, report);
  distortion_block(p, report);
  feed_array_block(p, m.feeds, report);
  geometry::FORMULAE(p, report);
  ray_block(m, results, values.aperture_centre, report);
  pattern_block(m.tables.pattern, values, report);
}

}  // namespace output
