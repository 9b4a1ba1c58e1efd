/*
 * Builds the feed-array aperture field from the model's feeds and console input; without console
 * input it writes a note and returns no field.
 */
#include "pattern/aperture_field.h"
#include "rays/amplitudes.h"

namespace pattern {

std::optional<rays::ApertureField> feed_array_field(Model& m, format::RecordSink& console) {
  if (!m.console_input) {
    console.write("(A)", "  A feed array needs the console: set parameter 30 to a whole number");
    return std::nullopt;
  }
  return rays::AMPLITUDES(m.params, m.aperture, m.feeds, m.base, m.console_input, console,
                          traces(m));
}

}  // namespace pattern
