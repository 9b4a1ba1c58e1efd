#include "run/cycle.h"

#include <optional>
#include <string>
#include <utility>

#include "output/report.h"
#include "params/output_paths.h"
#include "plots/plot_page.h"

namespace run {

Cycle::Cycle(pattern::Model& m, format::Console& console, Operations ops)
    : model_(m),
      console_(console),
      ops_(std::move(ops)),
      interpreter_(m.params, m.base, console, ops_) {}

Outcome Cycle::run() {
  for (;;) {
    const Outcome outcome = interpreter_.READPAR(plot_mode_, results_);
    if (outcome != Outcome::Output) return outcome;
    write_output(plot_mode_);
  }
}

// The pass opens the report, has the report writer and the plot page add
// their records, and closes it; both files are named once both are in place.
void Cycle::write_output(int plot_mode) {
  const params::OutputPaths paths = params::output_paths(model_.base);
  const output::CycleValues values = output::cycle_values(model_.params, results_, plot_mode);
  format::FileWriter report(paths.report);
  if (ops_.write_report) {
    ops_.write_report(report, values, results_);
  } else {
    not_available(console_, "report");
  }
  std::optional<format::FileStatus> plot;
  if (ops_.plot_page) {
    plot = ops_.plot_page(paths.plot, report, console_, values, results_);
  } else {
    not_available(console_, "plot page");
  }
  const format::FileStatus text = report.close();
  if (!text) console_.write("(A)", text.failure_line());
  if (text && (!plot || *plot)) plots::announce_files(paths.plot, console_);
  if (plot && ops_.export_plot) ops_.export_plot(paths, console_, plot->ok());
}

}  // namespace run
