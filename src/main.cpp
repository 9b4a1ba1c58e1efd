// Kavrel: geometry and optical properties of Cassegrain radio telescopes.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "run/command_line.h"
#include "run/program.h"

int main(int argc, char** argv) {
  run::CommandLine command =
      run::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.request) {
    case run::CommandLine::Request::Help:
      std::cout << run::usage_text();
      return 0;
    case run::CommandLine::Request::Version:
      std::cout << run::version_text() << '\n';
      return 0;
    case run::CommandLine::Request::Run:
      break;
  }
  // A file growing past the size limit fails its write (and is reported, the
  // old file kept) instead of ending the program and the session's edits.
  std::signal(SIGXFSZ, SIG_IGN);
  // Lines are edited at a terminal; piped input is read as it comes.
  command.options.line_editing = isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
  std::ios::sync_with_stdio(false);
  return run::run_program(command.tail, std::cin, std::cout, std::cerr, command.options);
}
