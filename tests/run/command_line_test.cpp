/*
 * Checks that the command-line parser separates the known options from the rest of the arguments
 * and picks help, version or run, then starts the built program through a shell pipe to check its
 * version and help output and its exit status.
 */
#include "run/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Request = run::CommandLine::Request;

// The expected tail is the arguments left after option removal, joined by single spaces.
struct Case {
  std::vector<std::string> arguments;
  Request request;
  bool pdf;
  std::string tail;
};

TEST(CommandLine, OptionsAreTakenOutAndTheRestIsTheTail) {
  const Case cases[] = {
      {{}, Request::Run, false, ""},
      {{"dir/dish.par"}, Request::Run, false, "dir/dish.par"},
      {{"--pdf"}, Request::Run, true, ""},
      {{"--pdf", "./dish.par"}, Request::Run, true, "./dish.par"},
      {{"my", "--pdf", "dir/x.par"}, Request::Run, true, "my dir/x.par"},
      // Unknown options and empty arguments keep their place in the tail.
      {{"--pfd", "", "x"}, Request::Run, false, "--pfd  x"},
      {{"-h"}, Request::Help, false, ""},
      {{"-V"}, Request::Version, false, ""},
      {{"-V", "-h"}, Request::Help, false, ""},
      {{"-v"}, Request::Run, false, "-v"},
      {{"--help"}, Request::Help, false, ""},
      {{"--version"}, Request::Version, false, ""},
      {{"--version", "./a.par", "--help"}, Request::Help, false, "./a.par"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const run::CommandLine command = run::parse_command_line(c.arguments);
    EXPECT_EQ(command.request, c.request);
    EXPECT_EQ(command.options.pdf, c.pdf);
    EXPECT_EQ(command.tail, c.tail);
    EXPECT_FALSE(command.options.line_editing);
  }
}

// Runs the built program with `arguments` and no console input; returns its
// exit status and its standard output.
int run_binary(const std::string& arguments, std::string& shown) {
  // Quoting keeps a path with spaces intact, and /dev/null makes any prompt read end of input
  // instead of waiting.
  const std::string command = std::string("'") + KAVREL_BINARY + "' " + arguments + " </dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[256];
  shown.clear();
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) shown.append(buffer, n);
  const int status = pclose(pipe);
  // A process that did not exit normally gives -1, like a failed popen, so the test expecting 0
  // fails.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CommandLine, TheBuiltProgramAnswersHelpAndVersionAndExits) {
  std::string shown;
  EXPECT_EQ(run_binary("--version", shown), 0);
  EXPECT_EQ(shown, "kavrel 1.2\n");
  EXPECT_EQ(run_binary("-V", shown), 0);
  EXPECT_EQ(shown, "kavrel 1.2\n");
  EXPECT_EQ(run_binary("--help", shown), 0);
  EXPECT_THAT(shown, ::testing::StartsWith("Usage: kavrel [--pdf]"));
  EXPECT_THAT(shown, ::testing::HasSubstr("--version"));
  EXPECT_THAT(shown, ::testing::Not(::testing::HasSubstr("GEOMETRY AND OPTICAL")));
}

}  // namespace
