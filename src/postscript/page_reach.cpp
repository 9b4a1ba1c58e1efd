#include "postscript/page_reach.h"

#include <algorithm>
#include <cmath>

namespace postscript {

namespace {

bool finite(PagePoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// One edge of the reach for the polygon clipper: the inside is where
// `distance` is not negative.
struct Edge {
  int axis;     // 0: x, 1: y
  double sign;  // +1: the lower bound -kReach, -1: the upper bound kReach
  double distance(PagePoint p) const { return sign * (axis == 0 ? p.x : p.y) + kReach; }
};

PagePoint between(PagePoint a, PagePoint b, double t) {
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

}  // namespace

bool within_reach(PagePoint p) { return std::abs(p.x) <= kReach && std::abs(p.y) <= kReach; }

// Liang and Barsky: the segment is from + t (to - from), t in [0, 1], cut
// against the four bounds of the reach.
std::optional<Segment> clip_segment(PagePoint from, PagePoint to) {
  if (!finite(from) || !finite(to)) return std::nullopt;
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  double t0 = 0, t1 = 1;
  // Each bound as p t <= q.
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {from.x + kReach, kReach - from.x, from.y + kReach, kReach - from.y};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return std::nullopt;  // parallel to the bound and outside it
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return std::nullopt;
  }
  return Segment{t0 == 0 ? from : between(from, to, t0), t1 == 1 ? to : between(from, to, t1)};
}

// Sutherland and Hodgman: the polygon cut against one bound after the other.
std::vector<PagePoint> clip_polygon(const std::vector<PagePoint>& corners) {
  if (!std::all_of(corners.begin(), corners.end(), finite)) return {};
  std::vector<PagePoint> polygon = corners;
  constexpr Edge kEdges[] = {{0, 1}, {0, -1}, {1, 1}, {1, -1}};
  for (const Edge& edge : kEdges) {
    std::vector<PagePoint> cut;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      const PagePoint a = polygon[i];
      const PagePoint b = polygon[(i + 1) % polygon.size()];
      const double da = edge.distance(a);
      const double db = edge.distance(b);
      if (da >= 0) cut.push_back(a);
      if ((da >= 0) != (db >= 0)) cut.push_back(between(a, b, da / (da - db)));
    }
    polygon = std::move(cut);
  }
  return polygon;
}

double into_reach(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -kReach, kReach); }

}  // namespace postscript
