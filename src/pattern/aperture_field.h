// The aperture field of one evaluation: a single feed when parameter 30 is a
// whole number, the feed array when it has a fractional part.
#pragma once

#include <optional>

#include "format/format.h"
#include "pattern/model.h"
#include "rays/amplitude.h"

namespace pattern {

// Fills the aperture sample arrays for the current parameters. nullopt when
// the field was refused; one console line then says why.
std::optional<rays::ApertureField> aperture_field(Model& m, format::RecordSink& console);

// The workspace the aperture fields trace their rays in: none when the model
// sums point by point.
rays::TraceWorkspace* traces(Model& m);

// The aperture field of the feed array (AMPLITUDES), whose dialogue reads
// the console through m.console_input; refused with one console line when the
// model has no console input.
std::optional<rays::ApertureField> feed_array_field(Model& m, format::RecordSink& console);

}  // namespace pattern
