// Parameters as tests set and name them.
#pragma once

#include <ostream>

#include "params/parameter_table.h"

namespace params {

// Lets a failing expectation name the parameter by its number.
inline std::ostream& operator<<(std::ostream& os, ParamNo n) { return os << n.number(); }

}  // namespace params

namespace testsupport {

// A parameter and the value a test gives it.
struct Setting {
  params::ParamNo number;
  double value;
};

}  // namespace testsupport
