// The aperture field of a single feed.
#pragma once

#include <optional>

#include "format/format.h"
#include "params/parameter_table.h"
#include "rays/aperture.h"

namespace rays {

struct ApertureField {
  double refpow = 0;  // sum over stored rays of the squared reference amplitude
  double illpow = 0;  // sum over stored rays of the squared amplitude before spilled rays are zeroed
  int count = 0;      // rays stored
};

// Samples the aperture field of one feed into `samples` and writes parameters
// 92, 124, 52, 53, 54, 134, 141, 150 and the geometry rows. nullopt when the
// design or the grid is refused (one line on `console` says why; the computed
// rows keep the last good evaluation).
std::optional<ApertureField> AMPLITUDE(params::ParameterTable& p, ApertureSamples& samples,
                                       format::RecordSink& console);

}  // namespace rays
