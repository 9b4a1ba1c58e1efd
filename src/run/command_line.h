// The program's command line: --help (-h) and --version (-V) answer and end
// the program; --pdf asks for a PDF copy of every plot page; all other arguments,
// joined with single blanks, are the command-line tail that start-up reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/program.h"

namespace run {

struct CommandLine {
  enum class Request { Run, Help, Version };
  Request request = Request::Run;
  ProgramOptions options;
  std::string tail;
};

// Reads the arguments that follow the program name. --help wins over
// --version wherever they stand.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

// The usage text printed by --help (ends with a line end).
std::string_view usage_text();
// The line printed by --version (without its line end).
std::string version_text();

}  // namespace run
