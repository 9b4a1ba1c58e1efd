// The dual-reflector geometry: paraboloidal dish, hyperboloidal subreflector
// and feed at the secondary focus, derived from the five design numbers.
#pragma once

#include <optional>

#include "core/notes.h"
#include "params/parameter_table.h"

namespace geometry {

// Derives the geometry from parameters 00 to 04 (and the rotation-centre choice
// 44) and writes parameters 60 to 64, 70 to 74, 80 to 84, 90, 91, 93, 94, 100 to
// 104 and 110 to 114, and 50 and 51 when parameter 44 truncates to 0 or 1.
// Closed form, no iteration. The results are computed into a copy of the table
// and written only when every one of them is finite; otherwise the table is left
// as it was and the refusal's line says which parameters to change; nothing is
// returned when the design was realised. A subreflector whose rim reaches as
// far from the axis as the dish's upper rim (X_smax >= X_min + D) lies behind
// the dish and is refused the same way.
[[nodiscard]] std::optional<core::Refusal> GEOMETRY(params::ParameterTable& p);

// The assumed aperture plane, parameter 42: the mean height of the paraboloid
// over its focus at the rim nearest the axis and at the aperture centre,
// (X^2 + (X + D/2)^2) / (8 f) - f from parameters 00 to 02. False, with
// parameter 42 left as it was, when that is not a finite number (f = 0, or
// values whose squares overflow).
bool recompute_aperture_height(params::ParameterTable& p);

}  // namespace geometry
