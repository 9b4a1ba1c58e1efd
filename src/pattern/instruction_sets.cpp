/*
 * Names the levels and picks the widest this processor reports at or below a wanted one.
 */
#include "pattern/instruction_sets.h"

namespace pattern::kernels {

std::string_view name(Isa isa) {
  switch (isa) {
    case Isa::Avx512:
      return "avx512";
    case Isa::Avx2:
      return "avx2";
    case Isa::Baseline:
      break;
  }
  // A value outside the enumerators also falls through to "baseline".
  return "baseline";
}

bool supported(Isa isa) {
#if KAVREL_X86
  switch (isa) {
    case Isa::Avx512:
      // Each wide build needs FMA as well as its vector set.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("fma");
    case Isa::Avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case Isa::Baseline:
      break;
  }
  return true;
#else
  return isa == Isa::Baseline;
#endif
}

Isa widest_supported() { return capped(Isa::Avx512); }

Isa capped(Isa wanted) {
  // Tries the widest first, relying on the enum's ascending order; Baseline is the fallback.
  for (Isa isa : {Isa::Avx512, Isa::Avx2}) {
    if (isa <= wanted && supported(isa)) return isa;
  }
  return Isa::Baseline;
}

}  // namespace pattern::kernels
