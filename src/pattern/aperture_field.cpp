#include "pattern/aperture_field.h"

#include <cmath>

#include "rays/feed_array_field.h"
#include "rays/single_feed_field.h"

namespace pattern {

std::variant<rays::ApertureField, core::Refusal> aperture_field(EvaluationContext& m,
                                                                const rays::FeedTable& feeds,
                                                                format::NoteSink& notes) {
  // The fields trace their rays in no workspace when the transforms sum point
  // by point, the reference of the faster methods: the grid is traced as
  // written, on one thread and without kept hits.
  const bool as_written = m.transforms.point_by_point();
  const double code = m.params.par(30);
  if (code == std::trunc(code)) {
    return rays::AMPLITUDE(m.params, m.aperture, notes,
                           as_written ? nullptr : &m.transforms.single_feed_traces());
  }
  return rays::AMPLITUDES(m.params, m.aperture, feeds, notes,
                          as_written ? nullptr : &m.transforms.feed_array_traces());
}

}  // namespace pattern
