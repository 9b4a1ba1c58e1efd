// The whole program: start-up, then the evaluation cycle until "q" or the
// end of the console input.
#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace run {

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
