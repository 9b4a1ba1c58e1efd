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

}  // namespace
