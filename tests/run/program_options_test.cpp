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

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr const char* kSeeFiles =
    "\n  See files  ===>  RT80_.ps and .txt  (may be erased next time!!!)";

std::string contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("kavrel_options_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  // Defaults, one "g", quit; returns the console output.
  static std::string session(const run::ProgramOptions& options) {
    std::istringstream in("\ng\nq\n");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run::run_program("", in, out, err, options), 0);
    EXPECT_EQ(err.str(), "");
    return out.str();
  }

 private:
  fs::path previous_;
  fs::path dir_;
};

TEST_F(Options, WithPdfEachPlotPageGetsAPdfCopyNamedAfterTheFiles) {
  if (std::system("command -v gs >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript (gs)";
  run::ProgramOptions options;
  options.pdf = true;
  const std::string shown = session(options);
  EXPECT_THAT(shown, HasSubstr(std::string(kSeeFiles) + "\n  PDF copy   ===>  RT80_.pdf\n"));
  EXPECT_THAT(contents("RT80_.pdf"), StartsWith("%PDF"));
}

TEST_F(Options, WithoutPdfNothingChanges) {
  const std::string shown = session({});
  EXPECT_THAT(shown, HasSubstr(kSeeFiles));
  EXPECT_THAT(shown, Not(HasSubstr("PDF")));
  EXPECT_TRUE(fs::exists("RT80_.ps"));
  EXPECT_FALSE(fs::exists("RT80_.pdf"));
}

// The built program with --pdf on a search path that holds no Ghostscript.
TEST_F(Options, WithoutGhostscriptOneLineSaysSoAndThePlotFileIsWritten) {
  std::ofstream("input.txt") << "\ng\nq\n";
  const std::string command = std::string("PATH=/nonexistent '") + KAVREL_BINARY +
                              "' --pdf < input.txt > output.txt 2> errors.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_THAT(contents("output.txt"),
              HasSubstr(std::string(kSeeFiles) +
                        "\n  No PDF: Ghostscript (gs) was not found; the plot is in RT80_.ps\n"));
  EXPECT_THAT(contents("RT80_.ps"), StartsWith("%!PS"));
  EXPECT_FALSE(fs::exists("RT80_.pdf"));
  EXPECT_EQ(contents("errors.txt"), "");
}

}  // namespace
