// What the two passes of the pattern evaluation hand to the beam figures:
// the pattern grid and the state of one evaluation.
#pragma once

#include <vector>

#include "params/parameter_table.h"
#include "pattern/tables.h"
#include "rays/aperture.h"

namespace pattern {

// The rectangular grid of spatial frequencies about the beam centre. Row
// k = (nu + 1) j + i of the pattern table holds point i along u and j along v.
struct PatternGrid {
  int nu = 0;             // steps along u (even)
  int nv = 0;             // steps along v (even)
  int count = 0;          // (nu + 1) (nv + 1) grid rows
  int centre = 0;         // count div 2: the point i = nu/2, j = nv/2
  double u_step = 0;      // U / max(nu, 1), rad/m, U = 2 pi parameter 33 / (D/2)
  std::vector<double> u;  // u_i, rad/m, relative to the beam centre
  std::vector<double> v;  // v_j, rad/m

  int row(int i, int j) const { return (nu + 1) * j + i; }
  int first_scan_row() const { return count; }
  int last_scan_row() const { return count + nu; }
};

// The tables one evaluation reads and writes: its working copy of the
// parameter table, the filled tables and the workspace.
struct EvaluationContext {
  params::ParameterTable& params;
  rays::ApertureSamples& aperture;
  PatternTable& pattern;
  ResidueExtremes& residua;
  const SineTable& sines;
  GridWorkspace& transforms;
  GridMemo& reference_sums;
};

// One evaluation in progress.
struct EvaluationState {
  int reference = 0;  // reference index m: parameter 43 truncated, sign kept
  rays::ApertureField field;
  double u_c = 0;  // beam centre, rad/m
  double v_c = 0;
  int k_max = 0;         // row of the largest power of the last pass
  double p_max = 0;      // that power
  bool scanned = false;  // the fine v-scan ran in this evaluation
  int scan_peak = 0;     // its peak row (a scan row) when it ran
};

}  // namespace pattern
