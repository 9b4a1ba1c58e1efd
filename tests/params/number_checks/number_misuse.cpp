// Compiled by the test suite, never linked: as it stands it must compile, and
// with one of the KV_MISUSE_* macros defined it must not, since a table index
// and a parameter number are not interchangeable.
#include "params/parameter_table.h"

double read(params::ParameterTable& p, int index) {
#if defined(KV_MISUSE_INDEX_AS_NUMBER)
  return p.par(index);
#elif defined(KV_MISUSE_NUMBER_WITHOUT_PARAMETER)
  return p.par(25);
#elif defined(KV_MISUSE_NUMBER_AS_INDEX)
  return p[params::ParamNo(21)];
#else
  const std::optional<params::ParamNo> n = params::ParamNo::checked(index);
  return p.par(21) + p[index] + (n ? p.par(*n) : 0.0);
#endif
}
