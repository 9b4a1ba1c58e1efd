// The subreflector as the feed sees it: for sections across the aperture, the
// elevation of the subreflector seen from the secondary focus, its lateral
// angular width, how far that width departs from a circular outline, the
// feed-angle difference to the equivalent paraboloid and the physical size.
#pragma once

#include <vector>

#include "core/numeric.h"
#include "format/format.h"
#include "params/parameter_table.h"

namespace geometry {

// One section across the aperture, single precision as tabulated.
struct SubreflectorSection {
  core::Stored phi = 0;              // elevation seen from the feed, deg
  core::Stored full_width = 0;       // lateral angular width, deg
  core::Stored off_circle = 0;       // width departure from a circular cone, deg
  core::Stored feed_angle_diff = 0;  // equivalent-paraboloid minus true feed angle, deg
  core::Stored x_position = 0;       // distance of the section from the feed axis, m
  core::Stored diameter = 0;         // physical lateral diameter, m
};

// Number of sections for nd requested diameters: 2 n + 1 with n = nd div 2
// limited to 1..50.
int subshape_section_count(int nd);

// The sections from the lower to the upper rim, from parameters 00, 01, 02,
// 104, 110 and 111 of the last evaluation (offsets and tilts are ignored).
std::vector<SubreflectorSection> subreflector_sections(const params::ParameterTable& p, int nd);

// Prints the subreflector table on the console: two heading records, then one
// record per section.
void SUBSHAPE(const params::ParameterTable& p, int nd, format::RecordSink& console);

}  // namespace geometry
