// The aperture field of one evaluation: a single feed when parameter 30 is a
// whole number, the feed array when it has a fractional part.
#pragma once

#include <variant>

#include "core/notes.h"
#include "format/note_sink.h"
#include "pattern/evaluation_state.h"
#include "rays/aperture.h"

namespace pattern {

// Fills the aperture sample arrays for the evaluation's parameters, with the
// feed array of `feeds` when parameter 30 has a fractional part; or the
// refusal of the field.
std::variant<rays::ApertureField, core::Refusal> aperture_field(EvaluationContext& m,
                                                                const rays::FeedTable& feeds,
                                                                format::NoteSink& notes);

}  // namespace pattern
