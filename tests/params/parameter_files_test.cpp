/*
 * Tests reading and writing parameter files with a ParameterTable. read_setup_file parses a
 * fixed-column setup file, which is also what a saved console display looks like.
 * write_working_file and read_working_file round-trip the working file. Each test writes its input
 * into a fresh temporary directory that TearDown removes. Recoverable trouble is reported through
 * a RecordBuffer and the SetupRead result. Unreadable input throws core::FatalError, whose text
 * names the file and, where there is one, the line.
 */
#include "params/parameter_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "format/console.h"
#include "format/format.h"
#include "params/parameter_table.h"
#include "params/table_display.h"

namespace {

namespace fs = std::filesystem;
using params::ParameterTable;
using params::SetupRead;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Half a unit in the third decimal: the most a value rounded to three places can differ from the
// original.
constexpr double kThreeDecimals = 5e-4;  // the setup file carries F8.3 values

// A file in a fresh temporary directory, removed with it.
class TempFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random suffix keeps repeated or parallel runs from sharing a directory.
    dir_ = fs::temp_directory_path() / ("kavrel-params-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // Binary mode keeps CR LF and every other byte exactly as given. The temporary stream is
    // closed at the end of the statement, so the file is complete before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }

  fs::path dir_;
};

// A row line as the console shows it: columns 1 to 40 free text, then the
// values text from column 41.
std::string row(const std::string& head, const std::string& values) {
  // resize pads a short head with blanks, and would also cut a longer one, so the values always
  // start at column 41.
  std::string line = head;
  line.resize(40, ' ');
  return line + values + "\n";
}

ParameterTable defaults() {
  ParameterTable p;
  params::load_defaults(p);
  return p;
}

using SetupFile = TempFiles;

// Lines before the SETTABLE heading are titles. After it, lines starting with * or a lower-case c
// are skipped, a line headed C is read as a row, and five rows fill indices 0 to 24. Nothing after
// them is read.
TEST_F(SetupFile, SkipsTitleAndCommentsAndReadsFiveRows) {
  const std::string path = write(
      "big.par",
      "My big telescope\nanother title line\n" + std::string("       SETTABLE parameters\n") +
          "* a comment\n" + row("x 0", "  50.000   5.000  40.000   6.000   1.500") +
          "c lower-case c comments too\n" + row("C 1", "   0.010  -0.020   0.030   0.040   0.050") +
          row("x 2", "       1       2       3       4      12") +
          row("x 3", "  30.0000  32.    32.      1.200   1.300") +
          row("x 4", "   0.010  10.000   5.000   3.      0.") + "further lines are not read: xx\n");
  ParameterTable p = defaults();
  format::RecordBuffer console;
  EXPECT_EQ(params::read_setup_file(path, p, console), SetupRead::Complete);
  EXPECT_THAT(console.lines, IsEmpty());
  // A field without a decimal point has three implied decimals, so 12 reads as 0.012 and 1 as
  // 0.001. Fields such as 32. and 3. keep their written value.
  const double want[25] = {50,   5,     40,    6,     1.5,   0.01,  -0.02, 0.03, 0.04,
                           0.05, 0.001, 0.002, 0.003, 0.004, 0.012, 30,    32,   32,
                           1.2,  1.3,   0.01,  10,    5,     3,     0};
  for (int i = 0; i < 25; ++i) EXPECT_DOUBLE_EQ(p[i], want[i]) << "index " << i;
}

TEST_F(SetupFile, EndingEarlyKeepsWhatWasReadAndReports) {
  struct Case {
    const char* what;
    std::string text;
    double par30;  // row 3 comes from the defaults in every case
    double par00;
  };
  // A missing, misplaced or lower-case heading means nothing is read, so parameter 0 keeps its
  // default 80. After a proper heading the rows found are kept: three rows read 50 but leave rows
  // 3 and 4 at their defaults.
  const Case kCases[] = {
      {"no heading", "title\n" + row("x 0", "  50.000"), 20, 80},
      {"heading in other columns", "SETTABLE\n" + row("x 0", "  50.000"), 20, 80},
      {"lower-case heading", "       settable\n" + row("x 0", "  50.000"), 20, 80},
      {"three rows", "       SETTABLE\n" + row("0", "  50.000") + row("1", "") + row("2", ""), 20,
       50},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ParameterTable p = defaults();
    format::RecordBuffer console;
    EXPECT_EQ(params::read_setup_file(write("early.par", c.text), p, console),
              SetupRead::EndedEarly);
    // The result is EndedEarly with exactly one message, not a FatalError.
    EXPECT_THAT(console.lines, ElementsAre("  Failed par reading, so defaults. Name remains."));
    EXPECT_EQ(p.par(0), c.par00);
    EXPECT_EQ(p.par(30), c.par30);
    EXPECT_EQ(p.par(40), 0.06);
  }
}

// Parameter 44 in row 4 decides whether one more line is read after the rows, by its value
// truncated toward zero. 0.9 (giving 0) and 1.7 (giving 1) skip the line. -1 and 2 read its
// columns 42 to 56 into parameters 50 and 51.
TEST_F(SetupFile, RotationCentreLineIsReadOnlyForAUserPivot) {
  const std::string rows =
      "       SETTABLE\n" + row("0", "") + row("1", "") + row("2", "") + row("3", "");
  // Columns 42 to 48 and 49 to 56 hold parameters 50 and 51.
  std::string centre = "* read even when it starts like a comment";
  centre.resize(41, ' ');
  centre += "-12.500   3.250   0.000\n";
  struct Case {
    const char* pivot;  // parameter 44 in columns 73 to 80
    std::string after;
    double par50, par51;
  };
  // A missing or blank extra line leaves 50 and 51 unchanged. For implied decimals, "  12500" in
  // columns 42 to 48 reads as 12.500 and "   1" starting at column 49 as 0.001.
  const Case kCases[] = {
      {"  -1.000", "", 7, 8},                                             // file ends: unchanged
      {"  -1.000", "   \n", 7, 8},                                        // blank line: unchanged
      {"  -1.000", centre, -12.5, 3.25},                                  // read, comment or not
      {"  -1.000", std::string(41, ' ') + "  12500   1\n", 12.5, 0.001},  // implied decimals
      {"   2.000", centre, -12.5, 3.25},                                  // any other code
      {"   0.900", centre, 7, 8},                                         // truncates to 0
      {"   1.700", centre, 7, 8},                                         // truncates to 1
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.pivot) + " then \"" + c.after + "\"");
    ParameterTable p = defaults();
    // Distinct starting values show whether the extra line was read.
    p.par(50) = 7;
    p.par(51) = 8;
    format::RecordBuffer console;
    // 32 blanks fill columns 41 to 72, so the pivot falls in columns 73 to 80.
    const std::string text = rows + row("4", std::string(32, ' ') + c.pivot) + c.after;
    EXPECT_EQ(params::read_setup_file(write("pivot.par", text), p, console), SetupRead::Complete);
    EXPECT_THAT(console.lines, IsEmpty());
    EXPECT_DOUBLE_EQ(p.par(50), c.par50);
    EXPECT_DOUBLE_EQ(p.par(51), c.par51);
  }
}

// The title and blank line come before the heading, and the column legend on the heading line is
// ignored. With the pivot at -1, the COMPUTED line serves as the extra line and supplies 1.5 and
// -2.25. The CR before each LF must not disturb any field.
TEST_F(SetupFile, SavedConsoleDisplayReadsBackWithCrLfEnds) {
  // The settable and computed blocks as the console shows them, saved by hand
  // with a title and CR LF line ends.
  const std::string saved =
      "Kavrel session of Monday\r\n"
      "\r\n"
      "       SETTABLE parameters             #     #0      #1      #2      #3      #4\r\n"
      "Cassegrain: D,X_min,f,Xs_max,h2   [m]  0  25.000   2.500  15.000   2.000   0.300\r\n"
      "Subreflector: x,y,z,  tx, ty  [m,deg]  1   0.010   0.000  -0.005   0.100   0.000\r\n"
      "Feed offsets: x,y,z, Dtx,Dty  [m,deg]  2   0.020   0.030   0.000   0.000  -1.250\r\n"
      "Ray-tracing: N/R.NxNy,Nu,Nv,maxU,maxV  3  30.0500  36.    24.      3.000   2.000\r\n"
      "Wavel,Taper,zAprt,pltD,pivot [m,dB,-]  4   0.013  10.000 -14.512   1.     -1.\r\n"
      "       COMPUTED param's  & x,z_piv,du,v,N  1.500  -2.250   0.000   0.000   0.000\r\n"
      "Main dish: f/D,f/Dp, D2, G,coordG [m]  6  0.6000  0.3000  25.100   1.200   4.000\r\n";
  ParameterTable p = defaults();
  format::RecordBuffer console;
  EXPECT_EQ(params::read_setup_file(write("saved.par", saved), p, console), SetupRead::Complete);
  const double want[25] = {25, 2.5,   15,    2,  0.3, 0.01, 0, -0.005, 0.1, 0,       0.02, 0.03, 0,
                           0,  -1.25, 30.05, 36, 24,  3,    2, 0.013,  10,  -14.512, 1,    -1};
  for (int i = 0; i < 25; ++i) EXPECT_DOUBLE_EQ(p[i], want[i]) << "index " << i;
  EXPECT_DOUBLE_EQ(p.par(50), 1.5);
  EXPECT_DOUBLE_EQ(p.par(51), -2.25);
}

TEST_F(SetupFile, WhatTheConsoleShowsOfBothBlocksIsASetupFile) {
  ParameterTable shown = defaults();
  shown.par(0) = 12.3456;
  shown.par(14) = -0.0214;
  shown.par(30) = 20.05;
  shown.par(33) = 1.75;
  shown.par(42) = -7.25;
  shown.par(44) = -1;
  shown.par(50) = -3.5;
  shown.par(51) = 41.125;
  for (int i = 30; i < params::kParameterCount; ++i) shown[i] = 123.456;  // computed rows
  std::istringstream in;
  std::ostringstream screen;
  format::Console console(in, screen);
  // The screen text, in this order, is the file: the settable heading and rows, then the computed
  // heading line, which carries parameters 50 and 51 after the pivot -1.
  params::show_settable(shown, console);
  params::show_computed(shown, console);
  const std::string path = write("screen.par", screen.str());

  ParameterTable p;
  format::RecordBuffer messages;
  EXPECT_EQ(params::read_setup_file(path, p, messages), SetupRead::Complete);
  // The display rounds to three decimals, so 12.3456 comes back as 12.346, within kThreeDecimals.
  // -3.5 and 41.125 are exact in three decimals and so compare equal.
  for (int i = 0; i < 25; ++i) EXPECT_NEAR(p[i], shown[i], kThreeDecimals) << "index " << i;
  EXPECT_EQ(p.par(50), -3.5);
  EXPECT_EQ(p.par(51), 41.125);
}

TEST_F(SetupFile, BadFieldOrMissingFileEndsTheRunNamingFileAndLine) {
  // The letter O in "1O.000" spoils the field in columns 49 to 56 of the third file line, counting
  // the title and the heading.
  const std::string path =
      write("bad.par", "title\n       SETTABLE\n" + row("0", "  50.000  1O.000"));
  ParameterTable p = defaults();
  format::RecordBuffer console;
  try {
    params::read_setup_file(path, p, console);
    FAIL() << "no error";
  } catch (const core::FatalError& e) {
    EXPECT_THAT(e.what(), HasSubstr("line 3"));
    EXPECT_THAT(e.what(), HasSubstr("bad.par"));
    EXPECT_THAT(e.what(), HasSubstr("columns 49 to 56"));
  }
  // A missing file is fatal too, with no fallback to defaults.
  EXPECT_THROW(params::read_setup_file((dir_ / "none.par").string(), p, console), core::FatalError);
}

using WorkingFile = TempFiles;

TEST_F(WorkingFile, RoundTripRestoresRowsZeroToFiveToFifteenDigits) {
  ParameterTable saved;
  std::mt19937_64 gen(42);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  for (int i = 0; i < params::kParameterCount; ++i) {
    // Magnitudes spread from 1e-6 to 1e6 through i % 13 - 6. The fixed seed gives the same values
    // on every run.
    saved[i] = mantissa(gen) * std::pow(10.0, i % 13 - 6);
  }
  saved[0] = 0.05;  // exponent form
  saved[1] = 1.0 / 3;
  saved[2] = 0;
  saved[3] = -6.02e23;
  saved[4] = 1e-120;  // three exponent digits
  const std::string path = (dir_ / "working$.par").string();
  write("working$.par", "an older file, replaced\n");
  format::RecordBuffer console(81);
  params::write_working_file(path, saved, console);
  // The message shows the file name only, without its directory.
  EXPECT_THAT(console.lines, ElementsAre("        Saving all parameters to \"working$.par\"."));

  const std::string text = slurp(path);
  // 27 lines, and as many CRs as LFs, so every line ends in CR LF.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 27);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 27);
  // 0.05 is written with 15 mantissa digits and a three-digit D exponent.
  EXPECT_THAT(text, HasSubstr("0.500000000000000D-001"));

  ParameterTable read;
  params::read_working_file(path, read);
  // Only the first 30 values, rows 0 to 5, are read back, each within a relative 1e-14. The later
  // indices keep the fresh table's zero.
  for (int i = 0; i < 30; ++i) {
    EXPECT_NEAR(read[i], saved[i], std::abs(saved[i]) * 1e-14) << "index " << i;
  }
  for (int i = 30; i < params::kParameterCount; ++i) EXPECT_EQ(read[i], 0.0) << "index " << i;
}

// Values at the edges of what a double and the 15-digit rendering hold. Each
// takes every place on a line of three in turn; the computed rows, which are
// written but not read back, hold what an evaluation may leave there.
TEST_F(WorkingFile, WhateverIsSavedReadsBack) {
  using limits = std::numeric_limits<double>;
  // -0.0 and the denormals probe the tolerance near zero. abs(saved) * 1e-14 is zero there, or
  // nearly so, so these values must read back exactly.
  const std::vector<double> kHostile = {
      limits::max(),
      -limits::max(),
      1.797693134862315e308,
      1.79769313486231e308,  // rounds up past the range; the largest kept
      limits::denorm_min(),
      -limits::denorm_min(),
      limits::min(),
      -0.0,
      0.99999999999999994,
      999999999999999.9,  // round up to a new digit (fixed to exponent)
      0.099999999999999999,
      1e15,
      1e-99,
      1e-100,  // two and three exponent digits
      1e100,
      -123456789012345678.0,
      1.0 / 3,
      -2.0 / 3,
      0.05,
      5e-324 * 3,
  };
  constexpr double kFifteenDigits = 1e-14;
  const std::string path = (dir_ / "working$.par").string();
  for (std::size_t shift = 0; shift < 3; ++shift) {
    SCOPED_TRACE(shift);
    ParameterTable saved;
    // Thirty slots take the 20 values in turn, the first ten twice. Each shift moves every value
    // to another place on its line of three.
    for (std::size_t k = 0; k < 30; ++k)
      saved[static_cast<int>((k + shift) % 30)] = kHostile[k % kHostile.size()];
    for (int i = 30; i < params::kParameterCount; ++i) {
      // Non-finite values in the computed rows must not stop the save, unlike a non-finite
      // settable value.
      saved[i] =
          i % 3 == 0 ? limits::quiet_NaN() : (i % 3 == 1 ? limits::infinity() : -limits::max());
    }
    format::RecordBuffer console(81);
    ASSERT_TRUE(params::write_working_file(path, saved, console));
    ParameterTable read;
    // On failure the file text is printed, to show what was written.
    ASSERT_NO_THROW(params::read_working_file(path, read)) << slurp(path);
    for (int i = 0; i < 30; ++i) {
      EXPECT_NEAR(read[i], saved[i], std::abs(saved[i]) * kFifteenDigits) << "index " << i;
    }
  }
}

// A value that no file can carry is not saved: the old file stays.
TEST_F(WorkingFile, ANonFiniteSettableValueIsNotSaved) {
  const std::string path = write("working$.par", "an older file\n");
  for (double bad :
       {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
    ParameterTable p = defaults();
    // Parameter 42 lies in the settable rows that are read back. The save returns false, names the
    // parameter and leaves the older file untouched.
    p.par(42) = bad;
    format::RecordBuffer console(81);
    EXPECT_FALSE(params::write_working_file(path, p, console));
    EXPECT_THAT(console.lines, ElementsAre("        Saving all parameters to \"working$.par\".",
                                           "  Not saved: parameter No 42 is not a finite number."));
    EXPECT_EQ(slurp(path), "an older file\n");
  }
}

TEST_F(WorkingFile, ValuesMaySpreadOverLinesButTooFewOrBadOnesEndTheRun) {
  std::string thirty;
  // Thirty values separated by commas, with a CR LF after every seventh, so one list spans five
  // lines.
  for (int i = 0; i < 30; ++i) thirty += std::to_string(i) + (i % 7 == 6 ? "\r\n" : ", ");
  ParameterTable p;
  params::read_working_file(write("spread.par", thirty), p);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(p[i], i);

  // Five values fall short of the 30 needed, which is fatal.
  EXPECT_THROW(params::read_working_file(write("short.par", "1 2 3\n4 5\n"), p), core::FatalError);
  try {
    params::read_working_file(write("bad.par", "1 2 3\n4 five\n"), p);
    FAIL() << "no error";
  } catch (const core::FatalError& e) {
    EXPECT_THAT(e.what(), HasSubstr("line 2"));
    EXPECT_THAT(e.what(), HasSubstr("bad.par"));
  }
}

// A device, a folder or a line without end can neither hang the start-up nor
// fill the memory: each ends the run with a message naming the file.
TEST_F(WorkingFile, ANameThatIsNoOrdinaryFileOrAnEndlessLineEndsTheRunAtOnce) {
  std::filesystem::create_directory(dir_ / "folder.par");
  const std::string endless = write("endless.par", std::string(1 << 20, '1'));
  const std::pair<std::string, const char*> cases[] = {
      {"/dev/zero", "is not an ordinary file"},
      {(dir_ / "folder.par").string(), "is not an ordinary file"},
      {endless, "has a line longer than 4096 characters (line 1)"},
  };
  for (const auto& [path, why] : cases) {
    SCOPED_TRACE(path);
    ParameterTable p;
    format::RecordBuffer console;
    // Both readers must throw, each with exactly the same message.
    for (int kind = 0; kind < 2; ++kind) {
      try {
        if (kind == 0) params::read_working_file(path, p);
        if (kind == 1) params::read_setup_file(path, p, console);
        FAIL() << "no error";
      } catch (const core::FatalError& e) {
        EXPECT_EQ(std::string(e.what()), "the file \"" + path + "\" " + why);
      }
    }
  }
}

TEST(WorkingFilePath, LiesInTheDirectoryOfTheBaseName) {
  params::BaseName base;
  base.write_from(1, "RT80_.ps");
  // With no prefix the name stands alone. Prefix length 7 takes "./data/" from the buffer as the
  // directory.
  EXPECT_EQ(params::working_file_path(base), "working$.par");
  base.write_from(1, "./data/big.ps");
  base.prefix_length = 7;
  EXPECT_EQ(params::working_file_path(base), "./data/working$.par");
}

}  // namespace
