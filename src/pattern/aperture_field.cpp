#include "pattern/aperture_field.h"

#include <cmath>

#include "rays/amplitudes.h"

namespace pattern {

namespace {

// The workspace the aperture fields trace their rays in: none when the
// transforms sum point by point, the reference of the faster methods, which
// traces the grid as written, on one thread and without kept hits.
rays::TraceWorkspace* traces(EvaluationContext& m) {
  return m.transforms.point_by_point() ? nullptr : &m.transforms.traces();
}

}  // namespace

std::variant<rays::ApertureField, core::Refusal> aperture_field(EvaluationContext& m,
                                                                const rays::FeedTable& feeds,
                                                                format::NoteSink& notes) {
  const double code = m.params.par(30);
  if (code == std::trunc(code)) return rays::AMPLITUDE(m.params, m.aperture, notes, traces(m));
  return rays::AMPLITUDES(m.params, m.aperture, feeds, notes, traces(m));
}

}  // namespace pattern
