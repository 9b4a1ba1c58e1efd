// The values the evaluation cycle derives once per output pass and hands to
// the report and the plot page.
#pragma once

namespace output {

struct CycleValues {
  int plot_mode = 0;            // set by "g"; its digits choose the plot page's variant
  double peak_power = 0;        // magnitude of the evaluation's P_max
  double frequency = 0;         // observing frequency, GHz: 0.299792458 / parameter 40
  int nu = 0;                   // truncated magnitude of parameter 31
  int nv = 0;                   // truncated magnitude of parameter 32
  int pattern_points = 0;       // (Nu + 1) (Nv + 1)
  double rim_distance = 0;      // prime focus to the subreflector's outer edge, m
  double bins_code = 0;         // (|p31| + 1) + (|p32| + 1) 0.001
  double free_space_taper = 0;  // -20 log10(parameter 114), dB
  double aperture_centre = 0;   // x_c = D/2 + X
};

}  // namespace output
