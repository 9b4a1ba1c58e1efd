// The model: every table that lives for the whole run, in one owner.
#pragma once

#include <array>
#include <vector>

#include "core/numeric.h"
#include "format/format.h"
#include "params/base_name.h"
#include "params/parameter_table.h"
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

struct Model {
  params::ParameterTable params;
  params::BaseName base;
  rays::ApertureSamples aperture;
  rays::FeedTable feeds;
  PatternTable pattern;
  SineTable sines;
  ResidueExtremes residua;
  // Reads one console line for the feed-array dialogue (nullopt at the end of
  // the input). Set by the program; without it a feed array is refused.
  format::LineSource console_input;
  GridWorkspace transforms;  // scratch storage and threads of the grid transforms
  GridMemo reference_sums;   // the last reference pattern, summed again only when its inputs change
};

}  // namespace pattern
