// The program's options in whole sessions: the PDF copy after each "g".
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "run/program.h"
#include "support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The record that follows the plot pass; tests join the PDF line right after it, so the PDF report
// must be the very next record.
constexpr const char* kSeeFiles =
    "\n  See files  ===>  RT80_.ps and .txt  (may be erased next time!!!)";

class Options : public testsupport::InTemporaryDirectory {
 protected:
  // Defaults, one "g", quit; returns the console output.
  static std::string session(const run::ProgramOptions& options) {
    // ENTER takes the defaults at the setup prompt, "g" writes the plot and report, "q" ends the
    // session.
    std::istringstream in("\ng\nq\n");
    std::ostringstream out;
    std::ostringstream err;
    // Failures inside the helper are reported, and the output is still returned for the caller's
    // checks.
    EXPECT_EQ(run::run_program("", in, out, err, options), 0);
    EXPECT_EQ(err.str(), "");
    return out.str();
  }
};

TEST_F(Options, WithPdfEachPlotPageGetsAPdfCopyNamedAfterTheFiles) {
  // The copy can only be made by Ghostscript, so the test is skipped when gs is not on the search
  // path.
  if (std::system("command -v gs >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript (gs)";
  run::ProgramOptions options;
  options.pdf = true;
  const std::string shown = session(options);
  EXPECT_THAT(shown, HasSubstr(std::string(kSeeFiles) + "\n  PDF copy   ===>  RT80_.pdf\n"));
  EXPECT_THAT(testsupport::file_contents("RT80_.pdf"), StartsWith("%PDF"));
}

TEST_F(Options, WithoutPdfNothingChanges) {
  const std::string shown = session({});
  EXPECT_THAT(shown, HasSubstr(kSeeFiles));
  // Without the option, no line mentions PDF at all.
  EXPECT_THAT(shown, Not(HasSubstr("PDF")));
  EXPECT_TRUE(fs::exists("RT80_.ps"));
  EXPECT_FALSE(fs::exists("RT80_.pdf"));
}

// The built program with --pdf on a search path that holds no Ghostscript.
TEST_F(Options, WithoutGhostscriptOneLineSaysSoAndThePlotFileIsWritten) {
  std::ofstream("input.txt") << "\ng\nq\n";
  // PATH=/nonexistent hides gs from the child only; the binary's path is quoted so blanks in it
  // are kept.
  const std::string command = std::string("PATH=/nonexistent '") + KAVREL_BINARY +
                              "' --pdf < input.txt > output.txt 2> errors.txt";
  const int status = std::system(command.c_str());
  // WEXITSTATUS is only meaningful after a normal exit, so a run ended by a signal fails here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_THAT(testsupport::file_contents("output.txt"),
              HasSubstr(std::string(kSeeFiles) +
                        "\n  No PDF: Ghostscript (gs) was not found; the plot is in RT80_.ps\n"));
  EXPECT_THAT(testsupport::file_contents("RT80_.ps"), StartsWith("%!PS"));
  EXPECT_FALSE(fs::exists("RT80_.pdf"));
  EXPECT_EQ(testsupport::file_contents("errors.txt"), "");
}

}  // namespace
