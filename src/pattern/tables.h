// What an evaluation fills (the aperture sample arrays, the pattern table and
// the residue extremes) and what it works in (the sine table, the transforms'
// threads and scratch storage, and the caches kept from one evaluation to the
// next).
#pragma once

#include <vector>

#include "core/numeric.h"
#include "pattern/grid_memo.h"
#include "pattern/grid_workspace.h"
#include "pattern/sine_table.h"
#include "rays/aperture.h"

namespace pattern {

// The pattern table: 20301 rows of six single-precision columns.
struct PatternTable {
  static constexpr int kRows = 20301;
  PatternTable() : u(kRows), v(kRows), pow(kRows), noph(kRows), ref(kRows), res(kRows) {}
  std::vector<core::Stored> u;     // PATU
  std::vector<core::Stored> v;     // PATV
  std::vector<core::Stored> pow;   // PATPOW
  std::vector<core::Stored> noph;  // PATNOPH
  std::vector<core::Stored> ref;   // PATREF
  std::vector<core::Stored> res;   // PATRES
};

// The lowest and highest residua of the last evaluation that refreshed them
// (one with a reference index of magnitude 2 or more).
struct ResidueExtremes {
  double lowest = 0;
  double highest = 0;
};

// The tables an evaluation fills. The residue extremes carry over to the next
// evaluation, which refreshes them only with a reference index of magnitude
// 2 or more.
struct Tables {
  rays::ApertureSamples aperture;
  PatternTable pattern;
  ResidueExtremes residua;
};

// What evaluations work in: ready as constructed (the sine table is filled).
// Its caches are keyed by everything they depend on, so one workspace serves
// any sequence of designs.
struct Workspace {
  Workspace();
  SineTable sines;
  GridWorkspace transforms;  // scratch storage and threads of the grid transforms
  GridMemo reference_sums;   // the last reference pattern, summed again only when its inputs change
};

}  // namespace pattern
