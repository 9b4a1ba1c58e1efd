/*
 * Wires the model's subsystems into the dialogue's Operations and runs one session: start-up, then
 * the cycle until it returns. The end of console input and a core::FatalError each end the run
 * with one line on `err` and status 1, and normal completion returns 0. Every return path calls
 * console.finish() before anything is written on `err`. The PDF hook is added to the operations
 * only when the options ask for it.
 */
#include "run/program.h"

#include <memory>
#include <string>
#include <utility>

#include "core/errors.h"
#include "format/console.h"
#include "format/printable.h"
#include "geometry/formulae.h"
#include "geometry/subshape.h"
#include "optimise/minimisation.h"
#include "output/data_files.h"
#include "output/report.h"
#include "params/output_paths.h"
#include "pattern/model.h"
#include "plots/plot_page.h"
#include "run/console_evaluation.h"
#include "run/cycle.h"
#include "run/line_editor.h"
#include "run/operations.h"
#include "run/pdf_export.h"
#include "run/startup.h"

namespace run {

// Every lambda captures the model, console or page by reference, so these must outlive the
// returned Operations. run_program keeps them in the same try block as the cycle. export_plot is
// left empty here.
Operations program_operations(pattern::Model& m, format::Console& console, plots::PlotPage& page) {
  Operations ops;
  ops.feed_dialogue = [&m, &console] { return feed_dialogue_on_console(m, console); };
  ops.evaluate = [&m] { return evaluate_on_console(m); };
  ops.formulae = [&m](format::RecordSink& channel) { geometry::FORMULAE(m.params, channel); };
  ops.subshape = [&m](int diameters, format::RecordSink& sink) {
    geometry::SUBSHAPE(m.params, diameters, sink);
  };
  // OPTIMIZE is assigned directly because its signature fits the Minimiser seam.
  ops.optimize = optimise::OPTIMIZE;
  ops.outputarr = [&m](int code, int ray_count, int points, format::RecordSink& sink) {
    // The output paths are derived from `m.base` at each call, not once when the operations are
    // wired.
    output::OUTPUTARR(m.tables, params::output_paths(m.base), code, ray_count, points, sink);
  };
  ops.write_report = [&m](format::RecordSink& report, const output::CycleValues& values,
                          const pattern::EvaluationResult& results) {
    output::write_report(m, values, results, report);
  };
  ops.plot_page = [&m, &page](const std::string& plot_path, format::RecordSink& report,
                              format::RecordSink& sink, const output::CycleValues& values,
                              const pattern::EvaluationResult& results) {
    return page.compose(m, values, results, plot_path, report, sink);
  };
  return ops;
}

namespace {

// The end of the console input where a line was needed ends the run with an
// error line and status 1.
int input_ended(format::Console& console, std::ostream& err, std::string_view where) {
  // The console is finished first, so its output is complete before the error line appears on
  // `err`.
  console.finish();
  err << "kavrel: " << where << '\n';
  return 1;
}

}  // namespace

int run_program(const std::string& tail, std::istream& in, std::ostream& out, std::ostream& err,
                const ProgramOptions& options) {
  format::Console console(in, out);
  // terminal_line_editor returns an empty reader when there is no editor or no terminal, and the
  // console then reads `in`.
  if (options.line_editing) console.read_through(terminal_line_editor());
  try {
    auto model = std::make_unique<pattern::Model>();
    plots::PlotPage page(console);  // the plot writer and curve drawer, kept for the run
    SetupLabels labels;
    // Ending here returns before any operation is wired or any cycle is built.
    if (start_up(tail, console, *model, labels) == StartUp::InputEnded) {
      return input_ended(console, err, "end of console input");
    }
    Operations ops = program_operations(*model, console, page);
    if (options.pdf) {
      // When the plot file was written it is converted. Otherwise an older PDF is withdrawn, so
      // that no copy from an earlier plot stays.
      ops.export_plot = [](const params::OutputPaths& paths, format::RecordSink& sink,
                           bool plot_written) {
        if (plot_written) {
          export_pdf(paths.plot, paths.pdf, sink);
        } else {
          withdraw_pdf(paths.pdf, sink);
        }
      };
    }
    Cycle cycle(*model, console, std::move(ops));
    if (cycle.run() == Outcome::InputEnded) {
      // This dereference relies on input_end() being set whenever the cycle returns InputEnded.
      return input_ended(console, err, *cycle.interpreter().input_end());
    }
    console.finish();
    return 0;
  } catch (const core::FatalError& e) {
    console.finish();
    err << "kavrel: " << format::printable(e.what()) << '\n';
    return 1;
  }
}

}  // namespace run
