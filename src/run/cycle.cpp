#include "run/cycle.h"

#include <cmath>
#include <string>
#include <utility>

#include "run/interpreter.h"

namespace run {

output::CycleValues cycle_values(const params::ParameterTable& p,
                                 const pattern::EvaluationResult& results, int plot_mode) {
  output::CycleValues v;
  v.plot_mode = plot_mode;
  v.peak_power = std::fabs(results.p_max);
  v.frequency = 0.299792458 / p.par(40);
  v.nu = truncated_magnitude(p.par(31));
  v.nv = truncated_magnitude(p.par(32));
  v.pattern_points = pattern_point_count(p);
  const double d_plus_x = p.par(0) + p.par(1);
  const double f = p.par(2);
  v.rim_distance = p.par(3) * (f / d_plus_x + d_plus_x / (4 * f));
  v.bins_code = (std::fabs(p.par(31)) + 1) + (std::fabs(p.par(32)) + 1) * 0.001;
  v.free_space_taper = -20 * std::log10(p.par(114));
  return v;
}

Cycle::Cycle(pattern::Model& m, format::Console& console, Operations ops)
    : model_(m),
      console_(console),
      ops_(std::move(ops)),
      interpreter_(m.params, m.base, console, ops_) {}

int Cycle::run() {
  while (interpreter_.READPAR(plot_mode_, results_) == Outcome::Output) write_output(plot_mode_);
  return 0;
}

void Cycle::write_output(int plot_mode) {
  format::FileWriter report(model_.base.with_extension("txt"));
  output::CycleValues values = cycle_values(model_.params, results_, plot_mode);
  if (ops_.write_report) {
    ops_.write_report(report, values, results_);
  } else {
    not_available(console_, "report");
  }
  if (ops_.plot_page) {
    ops_.plot_page(report, console_, values, results_);
    return;
  }
  not_available(console_, "plot page");
  console_.list("  See files  ===>  ", model_.base.plot_file(),
                " and .txt  (may be erased next time!!!)");
  report.close();
}

}  // namespace run
