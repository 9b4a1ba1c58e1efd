#include "pattern/aperture_field.h"

#include <cmath>

namespace pattern {

std::optional<rays::ApertureField> aperture_field(Model& m, format::RecordSink& console) {
  const double code = m.params.par(30);
  if (code == std::trunc(code)) {
    return rays::AMPLITUDE(m.params, m.aperture, console, &m.transforms.traces());
  }
  return feed_array_field(m, console);
}

}  // namespace pattern
