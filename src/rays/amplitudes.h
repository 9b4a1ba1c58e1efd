// The aperture field of a feed array.
#pragma once

#include <optional>

#include "format/format.h"
#include "params/base_name.h"
#include "params/parameter_table.h"
#include "rays/amplitude.h"
#include "rays/aperture.h"

namespace rays {

// The array size that a fractional parameter 30 carries.
struct ArraySize {
  int nx = 0;  // rows: the first two decimals of |parameter 30|
  int ny = 0;  // feeds per row: the third and fourth decimals; 0 means nx
};

// Decodes parameter 30; each count is at most 31.
ArraySize array_size(double code);

// Parameter 30 rewritten for `size`: its whole part and sign kept, nx in the
// first two decimals (0.01 in single precision), ny in the next two.
double array_code(double code, ArraySize size);

// Samples the aperture field of the feed array that parameter 30 and the feed
// table describe into `samples`, with the meaning and the parameters of the
// single-feed field (AMPLITUDE). Each grid point sums one ray from every feed
// (the feed offsets added to parameters 20 to 22, which are left unchanged).
//
// First FEEDOFF supplies the table through its console dialogue (`input`
// reads the lines) and parameter 30 is rewritten for the array size it
// settled; that rewrite stays even when the field is then refused. nullopt
// when it is refused: an array without feeds or whose amplitudes sum to zero,
// and every refusal of the single-feed field, each with one console line and
// the rest of the parameter table as it was.
//
// With a workspace the rays of a large grid are traced on its pool's threads,
// then the points are taken in grid order: the results, console records
// included, are the same bits as without one.
std::optional<ApertureField> AMPLITUDES(params::ParameterTable& p, ApertureSamples& samples,
                                        FeedTable& feeds, const params::BaseName& base,
                                        const format::LineSource& input,
                                        format::RecordSink& console,
                                        TraceWorkspace* work = nullptr);

}  // namespace rays
