#include "run/program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "support/file_size_limit.h"
#include "support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class Session : public testsupport::InTemporaryDirectory {
 protected:
  // Runs the built program in the temporary directory with `input` piped in;
  // returns its exit status and leaves its console output in `shown`.
  int run_binary(const std::string& input, std::string& shown) {
    std::ofstream("input.txt") << input;
    const std::string command =
        std::string("'") + KAVREL_BINARY + "' < input.txt > output.txt 2> errors.txt";
    const int status = std::system(command.c_str());
    shown = contents("output.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  // The first `count` lines of a file.
  static std::string head(const std::string& path, int count) {
    std::istringstream text(contents(path));
    std::string line;
    std::string lines;
    for (int i = 0; i < count && std::getline(text, line); ++i) lines += line + '\n';
    return lines;
  }
};

TEST_F(Session, ADialogueFromStartUpToQuitRunsInProcess) {
  std::istringstream in("\n21 .7504\n21\ng\nq\n");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run::run_program("", in, out, err), 0);
  const std::string shown = out.str();
  EXPECT_THAT(shown, HasSubstr("\n  Defaults assumed. Name: RT80_"));
  EXPECT_THAT(shown,
              HasSubstr("\n Press ?,ENTER,g,$,c,m,o,a,p #i, or #i value (e.g. 40    0.060): "));
  EXPECT_THAT(shown, HasSubstr("\nParameter No  21: 0.750400     lateral offset of feed along y"));
  EXPECT_THAT(shown,
              HasSubstr("\n  See files  ===>  RT80_.ps and .txt  (may be erased next time!!!)"));
  EXPECT_TRUE(fs::exists("RT80_.txt"));
  EXPECT_EQ(err.str(), "");
}

TEST_F(Session, TheEndOfTheConsoleInputEndsTheRunWithAnErrorStatus) {
  std::istringstream in("\n21 .7504\n");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_NE(run::run_program("", in, out, err), 0);
  EXPECT_THAT(err.str(), HasSubstr("console input ended"));
}

// Edits, "$", and a second run that restores rows 0 to 5 from the working
// file. The first run evaluates before saving, so that row 5 holds what the
// second run's evaluation of the same rows gives.
TEST_F(Session, TheWorkingFileRestoresTheSettableRowsExactly) {
  std::string shown;
  ASSERT_EQ(
      run_binary("\n21 .7504\n310 0.01 -0.02 0.03\n11 0.0123456789012345\nx\n\n$\nq\n", shown), 0);
  EXPECT_THAT(shown, HasSubstr("\n Line ignored: "));
  EXPECT_THAT(shown, HasSubstr("\n       Saving all parameters to \"working$.par\"."));
  ASSERT_TRUE(fs::exists("working$.par"));
  fs::copy_file("working$.par", "first.par");

  ASSERT_EQ(run_binary("$\n21\n11\n$\nq\n", shown), 0);
  EXPECT_THAT(shown, HasSubstr("\nParameter No  21: 0.750400    "));
  EXPECT_THAT(shown, HasSubstr("\nParameter No  11: 1.234568E-02"));
  // 30 values, three to a line: rows 0 to 5 are the first ten lines.
  EXPECT_EQ(head("working$.par", 10), head("first.par", 10));
  EXPECT_THAT(head("first.par", 10), HasSubstr("0.750400000000000"));
  EXPECT_THAT(head("first.par", 10), HasSubstr("0.123456789012345D-001"));
}

// A full disk (here a file size limit that no output file fits) while "g",
// "$" and "$ 10" write: one line for each file, the old files as they were,
// no partial files, no announcement, and the dialogue goes on with the edit.
TEST_F(Session, AFullDiskKeepsEveryEditAndEveryOldFile) {
  const std::string kOld = "an older file\r\n";
  const char* names[] = {"RT80_.txt", "RT80_.ps", "working$.par", "RT80_.pat"};
  for (const char* name : names) std::ofstream(name) << kOld;
  std::istringstream in("\n22 0.05\ng\n$\n$ 10\n22\nq\n");
  std::ostringstream out;
  std::ostringstream err;
  int status = -1;
  {
    const testsupport::FileSizeLimit full(kOld.size());
    status = run::run_program("", in, out, err);
  }
  EXPECT_EQ(status, 0);
  const std::string shown = out.str();
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_THAT(shown,
                HasSubstr("\n File \"" + std::string(name) + "\" not written: File too large"));
    EXPECT_EQ(contents(name), kOld);
  }
  EXPECT_THAT(shown, ::testing::Not(HasSubstr("See files")));
  EXPECT_THAT(shown, ::testing::Not(HasSubstr("New content written")));
  EXPECT_THAT(shown, HasSubstr("\nParameter No  22: 5.000000E-02"));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 4);
}

int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A subreflector larger than the dish (03 at 100 on the defaults, whose upper
// rim is 90 m from the axis) cannot be realised: every command that evaluates
// or shows results answers with the one refusal line, nothing non-finite or
// stale is printed, no file is written, and the edit is kept.
TEST_F(Session, ASubreflectorLargerThanTheDishIsRefusedByEveryCommand) {
  std::istringstream in("\n03 100\n\na\nm 5\np 20\no\n-21,140\ng\n$ 111\n03\n03 10\n\nq\n");
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(run::run_program("", in, out, err), 0) << err.str();
  const std::string shown = out.str();
  // The refusal record is longer than the console's 80 columns.
  EXPECT_EQ(occurrences(shown,
                        "\n Design cannot be realised: check parameters 00 to 04 (subreflector "
                        "larger than \nthe dish)"),
            8);
  for (const char* absent :
       {"Inf", "NaN", "*****", "- distance", "Pointing errors", "Iter", "Minimized", "See files",
        "New content", "Subreflector shape", "Half power beam width"}) {
    EXPECT_THAT(shown, ::testing::Not(HasSubstr(absent))) << absent;
  }
  EXPECT_THAT(shown, HasSubstr("\nParameter No  03:  100.000    "));
  EXPECT_EQ(occurrences(shown, "COMPUTED"), 2);  // at entry, and after 03 is back at 10
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 0);
}

// A setup with f = 0 has no aperture height: start-up keeps parameter 42 as
// read, so that what "$" saves the next start-up reads back.
TEST_F(Session, ASetupWithoutFocalLengthSavesAWorkingFileThatReadsBack) {
  std::ofstream("flat.par") << "       SETTABLE\n"
                            << std::string(40, ' ') << "  80.000  10.000   0.000  10.000   0.000\n";
  std::istringstream in("*flat\n$\nq\n");
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(run::run_program("", in, out, err), 0) << err.str();
  EXPECT_THAT(out.str(), HasSubstr("\n  Parameter 42 not computed: parameters 00 to 02 give no "
                                   "finite height."));
  EXPECT_THAT(out.str(), ::testing::Not(HasSubstr("Inf")));

  std::istringstream again("$\n42\nq\n");
  std::ostringstream out_again;
  ASSERT_EQ(run::run_program("", again, out_again, err), 0) << err.str();
  EXPECT_THAT(out_again.str(), HasSubstr("\nParameter No  42:  0.00000    "));
}

// The end of the console input wherever a line is needed ends the run with
// status 1 and one error line, after the question that went unanswered.
TEST_F(Session, TheEndOfTheInputEndsTheRunWithAnErrorStatusAfterTheLastQuestion) {
  struct Case {
    const char* typed;
    const char* error;
    const char* last_shown;
  };
  const Case kCases[] = {
      {"", "kavrel: end of console input\n", "or ENTER for defaults: \n"},
      {"\n22 0.05\n", "kavrel: the console input ended at the command prompt\n",
       "(e.g. 22    0.050): \n"},
      {"\n30 8.02\n\n", "kavrel: end of console input\n", "(to generate example): \n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    std::istringstream in(c.typed);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run::run_program("", in, out, err), 1);
    EXPECT_EQ(err.str(), c.error);
    EXPECT_THAT(out.str(), ::testing::EndsWith(c.last_shown));
  }
}

TEST_F(Session, AMissingSetupFileOnTheCommandLineEndsTheRunWithAnErrorStatus) {
  std::istringstream in("\nq\n");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_NE(run::run_program("./dish1.par", in, out, err), 0);
  EXPECT_EQ(err.str(),
            "kavrel: the file \"./dish1.par\" cannot be opened: No such file or directory\n");
  EXPECT_THAT(out.str(), ::testing::Not(HasSubstr("Defaults assumed")));
}

// A path longer than 80 characters is used whole, for the setup file and for
// every output file beside it.
TEST_F(Session, ALongCommandLinePathIsUsedWhole) {
  const std::string dir = std::string(100, 'd');
  fs::create_directories(dir);
  std::ofstream(dir + "/dish.par") << "       SETTABLE\n"
                                   << std::string(40, ' ') << "  50.000  10.000  63.000  10.000\n";
  std::istringstream in("g\n$\nq\n");
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(run::run_program("./" + dir + "/dish.par", in, out, err), 0) << err.str();
  for (const char* name : {"dish.txt", "dish.ps", "working$.par"}) {
    EXPECT_TRUE(fs::exists(dir + "/" + name)) << name;
  }
  EXPECT_THAT(contents(dir + "/working$.par"), ::testing::StartsWith("     50.0000000000000  "));
}

}  // namespace
