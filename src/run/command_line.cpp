/*
 * Turns the argument list into a request, the PDF option and a tail of the remaining arguments
 * joined by single blanks; the fixed usage and version texts are kept here too.
 */
#include "run/command_line.h"

#include "core/version.h"

namespace run {

namespace {

constexpr std::string_view kUsage =
    "Usage: kavrel [--pdf] [[DIRECTORY/]SETUP.par]\n"
    "Geometry and optical properties of Cassegrain radio telescopes: an interactive\n"
    "dialogue on the console.\n"
    "\n"
    "  [DIRECTORY/]SETUP.par\n"
    "                       start from this setup file (in the current directory\n"
    "                       without DIRECTORY/); output files go beside it and are\n"
    "                       named after it. A file that is missing or cannot be read\n"
    "                       ends the program. Without it the program asks for a\n"
    "                       setup.\n"
    "  --pdf                after each \"g\", also write the plot page as a PDF beside\n"
    "                       the .ps file (needs Ghostscript, the gs command).\n"
    "  -h, --help           show this help and exit.\n"
    "  -V, --version        show the version and exit.\n"
    "\n"
    "At the command prompt, type ? for the list of commands and q to quit.\n";

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine command;
  bool help = false;
  bool version = false;
  bool first = true;
  // Options are matched whole; every other argument, including one that starts with a dash but is
  // not listed, goes into the tail in its original order.
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      help = true;
    } else if (argument == "--version" || argument == "-V") {
      version = true;
    } else if (argument == "--pdf") {
      command.options.pdf = true;
    } else {
      // `first` puts a blank only between tail items, so a single argument gives a tail with no
      // leading blank.
      if (!first) command.tail += ' ';
      command.tail += argument;
      first = false;
    }
  }
  // Help is tested before version, so both given yields Help; --pdf and the tail are still filled
  // in.
  if (help) {
    command.request = CommandLine::Request::Help;
  } else if (version) {
    command.request = CommandLine::Request::Version;
  }
  return command;
}

std::string_view usage_text() { return kUsage; }

std::string version_text() { return "kavrel " + std::string(core::kVersion); }

}  // namespace run
