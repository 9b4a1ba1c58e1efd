// The whole program: start-up, then the evaluation cycle until "q" or the
// end of the console input.
#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace run {

// Runs a session on the given streams with the command-line tail (the
// arguments joined with single blanks). Returns the exit status; a fatal
// error is written to `err`.
int run_program(const std::string& tail, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace run
