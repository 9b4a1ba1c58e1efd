// The aperture field of a single feed.
#pragma once

#include <optional>

#include "format/format.h"
#include "params/parameter_table.h"
#include "rays/aperture.h"

namespace rays {

struct ApertureField {
  double refpow = 0;  // sum over stored rays of the squared reference amplitude
  double illpow =
      0;          // sum over stored rays of the squared amplitude before spilled rays are zeroed
  int count = 0;  // rays stored
};

// Samples the aperture field of one feed into `samples` and writes parameters
// 92, 124, 52, 53, 54, 134, 141, 150 and the geometry rows. The reference
// amplitudes are stored on every call, whatever the reference mode.
//
// nullopt when the evaluation is refused: one line on `console` says why and the
// parameter table is left exactly as it was. A refusal of the design, the
// wavelength, the grid size or a central ray that misses the dish comes before
// any sample is written; a grid whose every ray is blocked or unlit is refused
// after the loop, with the samples already overwritten.
std::optional<ApertureField> AMPLITUDE(params::ParameterTable& p, ApertureSamples& samples,
                                       format::RecordSink& console);

}  // namespace rays
