// The whole program: start-up, then the evaluation cycle until "q" or the
// end of the console input.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "format/console.h"
#include "pattern/model.h"
#include "plots/plot_page.h"
#include "run/operations.h"

namespace run {

// The operations of the other subsystems, wired into the dialogue's seams:
// the real evaluation, approximations, subreflector view, minimisation, data
// files, report and plot page.
Operations program_operations(pattern::Model& m, format::Console& console, plots::PlotPage& page);

struct ProgramOptions {
  bool pdf = false;           // after each plot page, a PDF copy beside the .ps file
  bool line_editing = false;  // read console lines through the line editor (a terminal)
};

// Runs a session on the given streams with the command-line tail (the
// arguments joined with single blanks). Returns the exit status; a fatal
// error is written to `err`. With line editing (when the program is built
// with it) console lines are read from the terminal, not from `in`.
int run_program(const std::string& tail, std::istream& in, std::ostream& out, std::ostream& err,
                const ProgramOptions& options = {});

}  // namespace run
