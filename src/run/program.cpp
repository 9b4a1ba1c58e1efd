#include "run/program.h"

#include <exception>

#include "core/errors.h"

namespace run {

int run_program(const std::string& /*tail*/, std::istream& /*in*/, std::ostream& /*out*/,
                std::ostream& err) {
  try {
    return 0;
  } catch (const core::FatalError& e) {
    err << "kavrel: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace run
