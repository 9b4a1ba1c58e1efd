#include "run/cycle.h"

#include <string>
#include <utility>

#include "output/report.h"
#include "plots/plot_page.h"

namespace run {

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
  output::CycleValues values = output::cycle_values(model_.params, results_, plot_mode);
  if (ops_.write_report) {
    ops_.write_report(report, values, results_);
  } else {
    not_available(console_, "report");
  }
  if (ops_.plot_page) {
    const bool plot_written = ops_.plot_page(report, console_, values, results_);
    if (ops_.export_plot) ops_.export_plot(console_, plot_written);
    return;
  }
  not_available(console_, "plot page");
  if (const format::FileStatus status = report.close(); !status) {
    console_.write("(A)", status.failure_line());
    return;
  }
  plots::announce_files(model_.base, console_);
}

}  // namespace run
