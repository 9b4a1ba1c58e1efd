// The pattern evaluation: the aperture field, the central ray, the far-field
// power over the pattern grid in two passes (the second centred on the located
// peak), then the beam figures, losses and residua.
#pragma once

#include <optional>

#include "format/format.h"
#include "pattern/evaluation.h"
#include "pattern/model.h"

namespace pattern {

// Evaluates the current parameters into the computed rows, the aperture
// sample arrays and the pattern table. nullopt when the evaluation is refused
// (a grid larger than the pattern table, or a refused aperture field): one
// console line says why, and the computed rows and the pattern table keep the
// last good evaluation.
std::optional<EvaluationResult> RTPATTERN(Model& m, format::RecordSink& console);

}  // namespace pattern
