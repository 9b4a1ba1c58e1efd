// Circles, arrows, arrow heads, filled polygons and filled bars.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/numeric.h"
#include "postscript/plot_writer.h"

namespace postscript {

namespace {

constexpr float kDegree = 0.0174532905f;  // pi/180 in single precision

// Shift of the arrow head along its axis, as a fraction of its length: 0 puts
// the tip at the target point, 1 the middle of the head, 2 the barbs' base.
// Other shape codes are drawn like 0.
float head_shift(int k) {
  if (k == 1) return 0.5f;
  if (k == 2) return 1.0f;
  return 0.0f;
}

float single_pi() { return 4.0f * std::atan(1.0f); }

// Sides of a circle drawn as a polygon: one per point of radius, at most
// this many (a circle of a million points then strays 0.3 points from its arc).
constexpr double kCircleSides = 4096;

}  // namespace

void PlotWriter::CIRCLE(Stored x, Stored y, Stored r, int fill) {
  const Stored p = points_per_inch_;
  const PagePoint centre{p * x, p * y};
  const double radius = std::abs(static_cast<double>(p * r));
  if (within_reach(centre) && radius <= kReach) {
    write_record("Np " + format::record("(F8.2,' ',F8.2,' ',F8.2,' C')", p * x, p * y, p * r) +
                 (fill == 0 ? " stroke" : " fill"));
    return;
  }
  // Beyond the reach: the circle as a polygon whose sides stay within a
  // fraction of a point of the arc, cut to the reach.
  if (!std::isfinite(radius)) return;
  const double nearest_x = std::clamp(centre.x, -kReach, kReach);
  const double nearest_y = std::clamp(centre.y, -kReach, kReach);
  if (std::hypot(centre.x - nearest_x, centre.y - nearest_y) > radius) return;  // none of it
  const int sides = static_cast<int>(std::clamp(radius, 16.0, kCircleSides));
  std::vector<PagePoint> corners;
  corners.reserve(static_cast<std::size_t>(sides));
  for (int k = 0; k < sides; ++k) {
    const double a = 2 * core::kPi * k / sides;
    corners.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  write_record("Np");
  draw_polygon(corners, fill == 0 ? "closepath stroke" : "closepath fill");
}

PlotWriter::HeadPoints PlotWriter::head_points(Stored x, Stored y, Stored bearing, Stored length,
                                               Stored half_angle, int k) const {
  const float s = head_shift(k);
  const float a = half_angle * kDegree;
  const float along = length * std::cos(a);
  const float across = length * std::sin(a);
  const float c = std::cos(bearing * kDegree);
  const float sn = std::sin(bearing * kDegree);
  // Local frame with +y along the arrow, turned by the bearing and moved to
  // the target point.
  const auto px = [&](float p, float q) { return p * c + q * sn + x; };
  const auto py = [&](float p, float q) { return q * c - p * sn + y; };
  const float tip = s * along;
  const float base = (s - 1.0f) * along;
  return {px(0.0f, tip),    py(0.0f, tip),     px(across, base),
          py(across, base), px(-across, base), py(-across, base)};
}

void PlotWriter::ARROW(Stored x1, Stored y1, Stored x2, Stored y2, Stored length, Stored half_angle,
                       int k) {
  // A zero-length arrow has direction atan2(0, 0) = 0: its head points to +x.
  const float phi = std::atan2(y2 - y1, x2 - x1) * 180.0f / single_pi();
  const HeadPoints h = head_points(x2, y2, 90.0f - phi, length, half_angle, k);
  const Stored p = points_per_inch_;
  const PagePoint start{p * x1, p * y1};
  if (!head_within_reach(h) || !within_reach(start)) {
    draw_segment(start, {p * h.x1, p * h.y1}, true);
    draw_head(h);
    return;
  }
  write_record(format::record("(8F8.2,' Ar')", p * h.x3, p * h.y3, p * h.x2, p * h.y2, p * h.x1,
                              p * h.y1, p * x1, p * y1));
}

bool PlotWriter::head_within_reach(const HeadPoints& h) const {
  const Stored p = points_per_inch_;
  return within_reach({p * h.x1, p * h.y1}) && within_reach({p * h.x2, p * h.y2}) &&
         within_reach({p * h.x3, p * h.y3});
}

void PlotWriter::draw_head(const HeadPoints& h) {
  const Stored p = points_per_inch_;
  const PagePoint tip{p * h.x1, p * h.y1};
  draw_segment({p * h.x2, p * h.y2}, tip, true);
  draw_segment(tip, {p * h.x3, p * h.y3}, true);
}

void PlotWriter::AROHED(Stored x, Stored y, Stored bearing, Stored length, Stored half_angle,
                        int k) {
  const HeadPoints h = head_points(x, y, bearing, length, half_angle, k);
  if (!head_within_reach(h)) {
    draw_head(h);
    return;
  }
  const Stored p = points_per_inch_;
  write_record(
      format::record("(6F8.2,' Ah')", p * h.x3, p * h.y3, p * h.x1, p * h.y1, p * h.x2, p * h.y2));
}

void PlotWriter::FILRGNC(std::span<const Stored> x, std::span<const Stored> y, int n) {
  // Never reads past the arrays given.
  const auto count = std::min({static_cast<std::size_t>(std::max(n, 0)), x.size(), y.size()});
  std::vector<PagePoint> corners;
  for (std::size_t i = 0; i < count; ++i) {
    corners.push_back({points_per_inch_ * x[i], points_per_inch_ * y[i]});
  }
  if (!std::all_of(corners.begin(), corners.end(), within_reach)) {
    draw_polygon(corners, "closepath fill");
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (i == 0) {
      MOVET(x[i], y[i]);
    } else {
      LINET(x[i], y[i]);
    }
  }
  write_record("closepath fill");
}

void PlotWriter::RECTFILC(Stored x1, Stored y1, Stored x2, Stored y2, Stored w, Stored red,
                          Stored green, Stored blue) {
  const Colour saved = colour_;
  // Offset of the far edge: to the left of the direction of travel.
  float ox = 0.0f;
  float oy = 0.0f;
  if (std::abs(x2 - x1) >= 1e-5f) {
    const float beta = std::atan2(y2 - y1, x2 - x1) + single_pi() / 2.0f;
    ox = w * std::cos(beta);
    oy = w * std::sin(beta);
  } else {
    ox = y1 < y2 ? -w : w;
  }
  SETCOLR(red, green, blue);
  const Stored xs[] = {x1, x2, x2 + ox, x1 + ox};
  const Stored ys[] = {y1, y2, y2 + oy, y1 + oy};
  FILRGNC(xs, ys, 4);
  SETCOLR(saved.r, saved.g, saved.b);
}

}  // namespace postscript
