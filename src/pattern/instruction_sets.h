// The instruction sets the vector kernels of the grid transforms are built
// for, which of them this processor runs, and the one place that picks a
// kernel's build for a level. Every build of a kernel gives the same bits;
// the wider ones are only faster.
//
// The x86 builds exist only where the compiler targets x86; elsewhere the
// baseline, plain C++ that any processor runs, serves every level.
#pragma once

#include <string_view>

#include "core/processor.h"

namespace pattern::kernels {

// In ascending order: each level runs wherever a wider one runs.
enum class Isa { Baseline, Avx2, Avx512 };
inline constexpr Isa kEveryIsa[] = {Isa::Baseline, Isa::Avx2, Isa::Avx512};

std::string_view name(Isa isa);  // "baseline", "avx2", "avx512"

// Whether this processor runs `isa` (always true for Baseline; false for
// the others where the x86 builds do not exist).
bool supported(Isa isa);
// The widest instruction set this processor runs.
Isa widest_supported();
// `wanted`, or the widest level below it that this processor runs.
Isa capped(Isa wanted);

// One kernel's builds, a function of type F compiled for each level, and the
// build a level runs. Where only the baseline is built it serves every level.
template <typename F>
class Builds {
 public:
#if KAVREL_X86
  constexpr Builds(F* baseline, F* avx2, F* avx512) : by_level_{baseline, avx2, avx512} {}
  // The build of `isa`, which the caller has checked is supported.
  F* operator[](Isa isa) const { return by_level_[static_cast<int>(isa)]; }

 private:
  F* by_level_[3];
#else
  constexpr explicit Builds(F* baseline) : baseline_(baseline) {}
  F* operator[](Isa) const { return baseline_; }

 private:
  F* baseline_;
#endif
};

}  // namespace pattern::kernels
