#include "pattern/aperture_field.h"

namespace pattern {

std::optional<rays::ApertureField> feed_array_field(Model& /*m*/, format::RecordSink& console) {
  console.write("(A)", "  Feed arrays are not available yet: parameter 30 must be a whole number");
  return std::nullopt;
}

}  // namespace pattern
