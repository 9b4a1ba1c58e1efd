// The reach of the plot file's coordinate fields. A coordinate is written in
// points with layout F8.2; a value needs at most seven characters, and so
// keeps the blank that separates it from the number before it, when its
// magnitude is at most kReach. Whatever is drawn beyond the reach is clipped
// to it. The reach lies far outside the page whenever the origin is on the
// page (a letter page is 612 by 792 points), so clipping changes nothing
// that shows.
#pragma once

#include <optional>
#include <vector>

namespace postscript {

inline constexpr double kReach = 999.0;  // points from the current origin

struct PagePoint {
  double x = 0, y = 0;  // points from the current origin
  bool operator==(const PagePoint&) const = default;
};

// True when both coordinates are finite and within the reach.
bool within_reach(PagePoint p);

struct Segment {
  PagePoint from, to;
};
// The part of the segment within the reach; nullopt when none is (or when an
// end is not a finite number).
std::optional<Segment> clip_segment(PagePoint from, PagePoint to);

// The polygon cut to the reach (empty when nothing of it is within it, or
// when a corner is not a finite number).
std::vector<PagePoint> clip_polygon(const std::vector<PagePoint>& corners);

// The value brought into the reach; 0 for a value that is not a number.
double into_reach(double v);

}  // namespace postscript
