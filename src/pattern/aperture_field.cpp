#include "pattern/aperture_field.h"

#include <cmath>

namespace pattern {

rays::TraceWorkspace* traces(Model& m) {
  // Summing point by point is the reference of the faster methods: it traces
  // the grid as written, on one thread and without kept hits.
  return m.transforms.point_by_point() ? nullptr : &m.transforms.traces();
}

std::optional<rays::ApertureField> aperture_field(Model& m, format::RecordSink& console) {
  const double code = m.params.par(30);
  if (code == std::trunc(code)) {
    return rays::AMPLITUDE(m.params, m.aperture, console, traces(m));
  }
  return feed_array_field(m, console);
}

}  // namespace pattern
