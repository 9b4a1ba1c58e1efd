// The feed table of a feed array: its console dialogue, the feed-array file
// and the generated example.
#pragma once

#include <string>
#include <string_view>

#include "format/format.h"
#include "params/base_name.h"
#include "params/parameter_table.h"
#include "rays/aperture.h"

namespace rays {

// The array size that a fractional parameter 30 carries.
struct ArraySize {
  int nx = 0;  // rows: the first two decimals of |parameter 30|
  int ny = 0;  // feeds per row: the third and fourth decimals; 0 means nx
};

// Decodes parameter 30; each count is at most FeedTable::kLargestSide.
ArraySize array_size(double code);

// Parameter 30 rewritten for `size`: its whole part and sign kept, nx in the
// first two decimals (0.01 in single precision), ny in the next two.
double array_code(double code, ArraySize size);

// How the feed-array dialogue ended: with a feed table, or because the
// console input ended before the table was settled (the program then ends).
enum class [[nodiscard]] FeedDialogueEnd{Defined, InputEnded};

// The feed-array dialogue for the array that parameter 30 asks for (FEEDOFF
// with its array size), run before an evaluation; once defined, parameter 30
// records the size the dialogue settled (a file may have changed it), the
// size the evaluation reads back.
FeedDialogueEnd define_feed_array(params::ParameterTable& p, FeedTable& feeds,
                                  const params::BaseName& base, const format::LineSource& input,
                                  format::RecordSink& console);

// Supplies the feed table for an array of nx rows of ny feeds. While the table
// has never been defined it asks for a feed-array file, or generates the
// example when the user presses ENTER; afterwards it offers edits of single
// entries, and "A" defines the table again. Reading a file replaces nx and ny;
// the example and the edits leave them as they are.
//
// `input` reads the console lines; at the end of the console input the
// dialogue stops and says so. A line that cannot be used is refused with one
// line and asked for again; a file that cannot be opened or read is named and
// the definition starts again, with the table as it was.
FeedDialogueEnd FEEDOFF(FeedTable& feeds, int& nx, int& ny, double lambda,
                        const params::BaseName& base, const format::LineSource& input,
                        format::RecordSink& console);

// The example array: nx rows of ny feeds about half a wavelength apart,
// centred on the common feed position, amplitude 1, phase alternating between
// 0 and pi in rings half a wavelength wide; the z offsets are kept.
void example_array(FeedTable& feeds, int nx, int ny, double lambda);

// The feed-array file named by a typed line: the directory part of the base
// name followed by the whole line, trailing blanks dropped (a longer name is
// never cut to a shorter one that may name another file).
std::string feed_file_name(const params::BaseName& base, std::string_view typed);

}  // namespace rays
