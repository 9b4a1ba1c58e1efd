// A whole session in-process for the fuzz targets: start-up, then the
// evaluation cycle with the program's own operations, on console text given
// as a string. Every evaluation is kept small so that one run takes well
// under a second even when the input asks for dense ray grids.
#pragma once

#include <cmath>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "core/errors.h"
#include "format/console.h"
#include "fuzz/fuzz_support.h"
#include "params/parameter_table.h"
#include "pattern/model.h"
#include "plots/plot_page.h"
#include "run/console_evaluation.h"
#include "run/cycle.h"
#include "run/operations.h"
#include "run/program.h"
#include "run/startup.h"

namespace fuzz {

// The densest settings an evaluation may run with: rays per dish radius
// (parameter 30) and spatial frequencies per axis (parameters 31 and 32).
inline constexpr double kRaysPerRadius = 5;
inline constexpr double kFrequencies = 8;

// Brings a larger finite count down to `limit`, keeping its sign and its
// fraction (the feed-array size that parameter 30 carries). Counts beyond the
// pattern table's 20301 rows are left alone: the evaluation refuses them
// before doing any work.
inline void cap_count(double& v, double limit) {
  if (!std::isfinite(v) || std::fabs(v) < limit + 1 || std::fabs(v) > 20301) return;
  const double magnitude = std::fabs(v);
  v = std::copysign(limit + (magnitude - std::trunc(magnitude)), v);
}

inline void keep_small(params::ParameterTable& p) {
  cap_count(p.par(30), kRaysPerRadius);
  cap_count(p.par(31), kFrequencies);
  cap_count(p.par(32), kFrequencies);
}

// The program's operations, with every evaluation kept small.
inline run::Operations small_operations(pattern::Model& m, format::Console& console,
                                        plots::PlotPage& page) {
  run::Operations ops = run::program_operations(m, console, page);
  ops.feed_dialogue = [&m, &console] {
    keep_small(m.params);
    return run::feed_dialogue_on_console(m, console);
  };
  ops.evaluate = [&m] {
    keep_small(m.params);
    return run::evaluate_on_console(m);
  };
  return ops;
}

// Runs a session on `input` as the console text, with the command-line tail
// `tail`, until "q", the end of the input or an error that ends the program.
inline void run_session(const std::string& tail, const std::string& input) {
  std::istringstream in(input);
  Discard out;
  format::Console console(in, out);
  try {
    auto model = std::make_unique<pattern::Model>();
    plots::PlotPage page(console);
    run::SetupLabels labels;
    if (run::start_up(tail, console, *model, labels) == run::StartUp::InputEnded) return;
    run::Cycle cycle(*model, console, small_operations(*model, console, page));
    static_cast<void>(cycle.run());  // "q" or the end of the input
  } catch (const core::FatalError&) {
    // A file the program could not read or write.
  }
}

}  // namespace fuzz
