// The aperture field of a feed array.
#pragma once

#include <variant>

#include "core/notes.h"
#include "format/note_sink.h"
#include "params/parameter_table.h"
#include "rays/amplitude.h"
#include "rays/aperture.h"
#include "rays/feed_array.h"

namespace rays {

// Samples the aperture field of the feed array that parameter 30 and the feed
// table describe into `samples`, with the meaning and the parameters of the
// single-feed field (AMPLITUDE). Each grid point sums one ray from every feed
// (the feed offsets added to parameters 20 to 22, which are left unchanged);
// the array has the size that parameter 30 carries (array_size).
//
// The refusal when the field cannot be computed: an array without feeds or
// whose amplitudes sum to zero, and every refusal of the single-feed field,
// with the parameter table as it was. The feed table is only read: the feed
// array dialogue (FEEDOFF) supplies it before an evaluation.
//
// With a workspace the rays of a large grid are traced on its pool's threads,
// then the points are taken in grid order: the results, notes included, are
// the same bits as without one.
std::variant<ApertureField, core::Refusal> AMPLITUDES(params::ParameterTable& p,
                                                      ApertureSamples& samples,
                                                      const FeedTable& feeds,
                                                      format::NoteSink& notes,
                                                      TraceWorkspace* work = nullptr);

}  // namespace rays
