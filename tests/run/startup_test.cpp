/*
 * Tests run::start_up, which reads the setup prompt or a command-line path, loads a setup or
 * working file into a pattern::Model, and fixes the labels and the base name buffer from which
 * output paths are derived. Each test runs in a fresh directory under the system temporary
 * directory: CurrentDirectory enters it in SetUp, and TearDown leaves it before removing it.
 * start() feeds the typed lines through format::Console, keeps how start-up ended, and cuts the
 * console text down to the lines after the help text, with each setup prompt replaced by
 * "<prompt>", so that cases compare short screens. put() writes the files a case needs, creating
 * parent directories.
 */
#include "run/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "format/console.h"
#include "format/format.h"
#include "params/output_paths.h"
#include "params/parameter_files.h"
#include "pattern/model.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Changes the current directory for the lifetime of the guard.
class CurrentDirectory {
 public:
  // previous_ is initialised from the current path before the body switches, so the destructor
  // returns to where the guard started.
  explicit CurrentDirectory(const fs::path& dir) : previous_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~CurrentDirectory() { fs::current_path(previous_); }
  // Copying is deleted so that two guards never both restore the same saved directory.
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  fs::path previous_;
};

// The setup prompt as the console shows it: one record of 137 visible
// characters, broken after the 80th.
const std::string kPrompt =
    " Enter 1 to 6 (Ambrel Kelo Nira Tovak Rusal Gavol), *filename (.par extension   \n"
    " assumed!), $ (last saved setup), or ENTER for defaults: ";
// The last help record; start() drops everything up to and including it.
const std::string kHelpEnd = " \"q\" quit this session. \t\t \"?\" or \"h\" print this help.\n";

// A setup file whose parameters 00 and 30 are 50 and 30 (the defaults hold 80
// and 20); rows 1 and 2 are blank lines and read as zeros.
const std::string kSetup50 = "a setup\n       SETTABLE parameters\n" + std::string(40, ' ') +
                             "  50.000  10.000  63.000  10.000   0.000\n\n\n" +
                             std::string(40, ' ') + "  30.000  24.000  24.000   2.500   2.500\n" +
                             std::string(40, ' ') + "   0.060  12.000   0.000   2.000   1.000\n";

// A working file of 30 values over three lines; parameter 00 first.
std::string working_text(const std::string& par00) {
  // Read five to a row, the 30 values fill rows 0 to 5: the ten zeros are rows 1 and 2, row 3
  // (parameters 30 to 34) is 20 24 24 2.5 2.5, and row 5 ends with parameter 54 = 8, which the "$"
  // test checks.
  return par00 + " 10 63 10 0\n0 0 0 0 0 0 0 0 0 0\n20 24 24 2.5 2.5 0.06 12 1.5 2 1 4 5 6 7 8\n";
}

// The base name buffer: at least 80 characters, blank-padded.
std::string padded(const std::string& text) {
  std::string out = text;
  // The resize never shortens, so a 93-character path stays whole; "RT80_.ps" becomes its 8
  // characters followed by 72 blanks.
  out.resize(std::max<std::size_t>(80, out.size()), ' ');
  return out;
}

double aperture_height(double d, double x, double f) {
  // The value the tests expect in parameter 42 from parameters 00, 01 and 02; with the defaults d
  // = 80, x = 10, f = 63 it gives (100 + 2500) / 504 - 63, about -57.84.
  return (x * x + (x + d / 2) * (x + d / 2)) / (8 * f) - f;
}

class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    // The number from random_device is only there to keep the names of separate runs apart.
    dir_ = fs::temp_directory_path() / ("kavrel-startup-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    // The guard is emplaced only after the directory exists, and the optional lets TearDown end it
    // explicitly.
    cwd_.emplace(dir_);
  }
  void TearDown() override {
    // Leaving the directory comes first, so remove_all does not delete the directory the process
    // is standing in.
    cwd_.reset();
    fs::remove_all(dir_);
  }

  // Binary mode writes the text byte for byte; on POSIX a name with backslashes has no parent path
  // and becomes one file in the current directory.
  static void put(const std::string& name, const std::string& text) {
    const fs::path path(name);
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // Runs start-up and returns what the console showed after the help text:
  // one entry per line, each setup prompt replaced by "<prompt>".
  std::vector<std::string> start(const std::string& tail, const std::string& typed) {
    std::istringstream in(typed);
    std::ostringstream out;
    format::Console console(in, out);
    // Start-up works on *m_ and labels_ in place; its result is kept in ended_ for tests that
    // check how the run ended.
    ended_ = run::start_up(tail, console, *m_, labels_);
    std::string screen = out.str();
    const auto help_end = screen.find(kHelpEnd);
    // A single marker entry makes any comparison with an expected screen fail visibly.
    if (help_end == std::string::npos) return {"<no help text>"};
    screen.erase(0, help_end + kHelpEnd.size());
    if (!screen.empty() && screen.front() == '\n') screen.erase(0, 1);  // the next record's
    // kPrompt holds an embedded newline, so it is replaced before the text is split into lines;
    // each search restarts from the front, which ends because "<prompt>" does not contain the
    // prompt.
    for (auto at = screen.find(kPrompt); at != std::string::npos; at = screen.find(kPrompt))
      screen.replace(at, kPrompt.size(), "<prompt>");
    std::vector<std::string> lines;
    std::istringstream split(screen);
    for (std::string line; std::getline(split, line);) lines.push_back(line);
    return lines;
  }

  fs::path dir_;
  std::optional<CurrentDirectory> cwd_;
  // Held by pointer so that each case can start from a fresh Model by reassigning it.
  std::unique_ptr<pattern::Model> m_ = std::make_unique<pattern::Model>();
  run::SetupLabels labels_;
  // Checked by EndOfConsoleInputEndsTheRun; the other tests leave it unread.
  run::StartUp ended_ = run::StartUp::Ready;  // how the last start() ended
};

TEST_F(StartUp, BannerAndHelpComeFirst) {
  std::istringstream in("\n");
  std::ostringstream out;
  format::Console console(in, out);
  // A single ENTER takes the defaults, so start-up ends ready.
  EXPECT_EQ(run::start_up("", console, *m_, labels_), run::StartUp::Ready);
  const std::string want =
      "\n\n\n\n" + std::string(9, ' ') +
      "GEOMETRY AND OPTICAL PROPERTIES OF CASSEGRAIN RADIO TELESCOPE\n\n" + std::string(19, ' ') +
      "Kavrel v. 1.2 (last revised Sep 14, 2005)\n\n To set new value for a parameter";
  EXPECT_EQ(out.str().substr(0, want.size()), want);
}

TEST(HelpText, TwelveFreeFormatRecords) {
  format::RecordBuffer out(81);
  run::HELPCOMM(out);
  ASSERT_EQ(out.lines.size(), 12u);
  EXPECT_EQ(out.lines[1],
            "  \"520,5.,.75 3 -.2,+.1\" set values for 5 consecutive parameters (20 to 24).");
  // Record 6 runs past 80 characters; only its first 80 are compared.
  EXPECT_EQ(out.lines[6].substr(0, 80),
            "  \"$ [ijk]\" save all current parameters into the .par file (read on $ at start);");
  EXPECT_EQ(out.lines[11], "  \"q\" quit this session. \t\t \"?\" or \"h\" print this help.");
}

struct DialogueCase {
  std::string typed;
  std::vector<std::string> files;  // setup files present, each with parameter 00 = 50
  std::vector<std::string> screen;
  const char* base;  // the buffer after start-up
  // Parameter 00 after start-up: 50 when a setup file was read, 80 for the defaults.
  double par00;
};

TEST_F(StartUp, SetupPromptSelectsLabelTypedNameOrDefaults) {
  const std::string kDefaults = "  Defaults assumed. Name: RT80_";
  const auto missing = [](const std::string& label) {
    return "  Cannot find " + label + ".par parameter file!  Defaults assumed. Name: RT80_";
  };
  // In these cases ENTER reads RT.par when it is present and otherwise takes the defaults; 3 picks
  // Nira, 12 and a bare * pick RT, 0 and -7 both look for Ambrel, and " 8 , 2" picks Zelm; a *name
  // is cut to eight characters; a refused line or a missing saved file brings the prompt back.
  const DialogueCase kCases[] = {
      {"\n", {}, {"<prompt>", kDefaults}, "RT80_.ps", 80},
      {"\n", {"RT.par"}, {"<prompt>"}, "RT.ps", 50},
      {"3\n", {"Nira.par"}, {"<prompt>"}, "Nira.ps", 50},
      {"3\n", {"RT.par"}, {"<prompt>", missing("Nira")}, "RT80_.ps", 80},
      {"12\n", {"RT.par"}, {"<prompt>"}, "RT.ps", 50},
      {"12\n", {}, {"<prompt>", missing("RT")}, "RT80_.ps", 80},
      {"0\n", {"Ambrel.par"}, {"<prompt>"}, "Ambrel.ps", 50},
      {"-7\n", {}, {"<prompt>", missing("Ambrel")}, "RT80_.ps", 80},
      {" 8 , 2\n", {"Zelm.par"}, {"<prompt>"}, "Zelm.ps", 50},
      {"*abc\n", {"abc.par"}, {"<prompt>"}, "abc.ps", 50},
      {"*abcdefghij\n", {"abcdefgh.par"}, {"<prompt>"}, "abcdefgh.ps", 50},
      {"*\n", {"RT.par"}, {"<prompt>"}, "RT.ps", 50},
      {"*x\n", {}, {"<prompt>", missing("RT")}, "RT80_.ps", 80},
      {"x\n3.5\n3\n",
       {"Nira.par"},
       {"<prompt>", "  Please enter a number 1 to 10, *name, $ or ENTER.", "<prompt>",
        "  Please enter a number 1 to 10, *name, $ or ENTER.", "<prompt>"},
       "Nira.ps",
       50},
      // A line longer than 80 columns is refused whole, not cut into a label.
      {"*" + std::string(85, 'a') + "\n3\n",
       {"Nira.par", "aaaaaaaa.par"},
       {"<prompt>", "  Line ignored: a line of 86 columns is longer than the 80 read.", "<prompt>"},
       "Nira.ps",
       50},
      {"$\n\n",
       {},
       {"<prompt>", "  Cannot find the saved parameter file! ", "<prompt>", kDefaults},
       "RT80_.ps",
       80},
  };
  for (const DialogueCase& c : kCases) {
    SCOPED_TRACE(::testing::Message()
                 << "typed \"" << c.typed << "\" with " << ::testing::PrintToString(c.files));
    // The files of each case are written before start-up and removed at the end of the loop, so no
    // case sees another's files.
    for (const auto& f : c.files) put(f, kSetup50);
    // Model and labels are renewed so that one case's reads do not carry into the next.
    m_ = std::make_unique<pattern::Model>();
    labels_ = run::SetupLabels();

    EXPECT_THAT(start("", c.typed), ElementsAreArray(c.screen));
    EXPECT_EQ(m_->base.buffer, padded(c.base));
    EXPECT_EQ(m_->base.prefix_length, 0);
    EXPECT_EQ(params::output_paths(m_->base).plot, c.base);
    EXPECT_EQ(m_->params.par(0), c.par00);
    // Parameter 30 tells the two sources apart: 30 from kSetup50, 20 from the defaults.
    EXPECT_EQ(m_->params.par(30), c.par00 == 50 ? 30.0 : 20.0);
    // kSetup50 holds 0.000 for parameter 42, yet the expected value is the aperture height from
    // parameters 00 to 02, so start-up must recompute it after reading.
    EXPECT_DOUBLE_EQ(m_->params.par(42), aperture_height(c.par00, 10, 63));
    for (const auto& f : c.files) fs::remove(f);
  }
}

TEST_F(StartUp, LabelsAreFixedAndTheOutputNamesFollowTheBaseName) {
  put("abcdefgh.par", kSetup50);
  // In these tests base_end is the prefix length plus the label length plus one: 0 + 8 + 1 = 9
  // here, 0 + 5 + 1 = 6 for RT80_, 7 + 3 + 1 = 11 for ./data/big.
  start("", "*abcdefghij\n");
  EXPECT_EQ(labels_.slot[9], "abcdefgh");
  EXPECT_EQ(m_->base.label_length, 8);
  EXPECT_EQ(m_->base.base_end, 9);
  EXPECT_EQ(params::output_paths(m_->base).report, "abcdefgh.txt");
  EXPECT_NEAR(m_->workspace.sines.t[1223], 1.0f, 1e-6f);  // sin of a quarter turn

  labels_ = run::SetupLabels();
  start("", "\n");
  // The default label "RT" is held blank-padded to eight characters.
  EXPECT_EQ(labels_.slot[9], "RT      ");
  EXPECT_EQ(params::output_paths(m_->base).report, "RT80_.txt");
}

TEST_F(StartUp, DollarReadsTheWorkingFileAndNamesTheRunAfterParameter00) {
  struct Case {
    const char* par00;
    const char* base;
    double value;
  };
  // The base name is "RT" followed by parameter 00 rounded to three digits, with an underscore
  // when fewer digits are needed: 99.5 gives RT100, 7.2 gives RT07_, and 1234 keeps only its last
  // three digits, RT234.
  const Case kCases[] = {{"80", "RT80_.ps", 80},
                         {"99.5", "RT100.ps", 99.5},
                         {"250.4", "RT250.ps", 250.4},
                         {"7.2", "RT07_.ps", 7.2},
                         {"1234", "RT234.ps", 1234}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.par00);
    put(params::kWorkingFileName, working_text(c.par00));
    m_ = std::make_unique<pattern::Model>();
    // Set before start-up so that its surviving value shows row 6 is not read from the working
    // file.
    m_->params.par(60) = 3;
    EXPECT_THAT(start("", "$\n"), ElementsAre("<prompt>"));
    EXPECT_EQ(m_->base.buffer, padded(c.base));
    EXPECT_EQ(m_->base.label_length, 5);
    EXPECT_EQ(m_->base.base_end, 6);
    EXPECT_EQ(m_->params.par(0), c.value);
    EXPECT_EQ(m_->params.par(30), 20.0);
    EXPECT_EQ(m_->params.par(54), 8.0);
    EXPECT_EQ(m_->params.par(60), 3.0);  // only rows 0 to 5 come from the file
    EXPECT_DOUBLE_EQ(m_->params.par(42), aperture_height(c.value, 10, 63));
  }
}

struct TailCase {
  std::string tail;
  const char* typed;
  std::vector<std::string> screen;
  std::string plot;
  int prefix;
  double par00;
};

// "./", ninety d's and "/" are 93 characters, the prefix length expected for kLongPath.
const std::string kLongDirectory = "./" + std::string(90, 'd') + "/";
const std::string kLongPath = kLongDirectory + "long.par";
const std::string kLongPlot = kLongDirectory + "long.ps";

TEST_F(StartUp, CommandLinePathNamesTheSetupAndTheOutputDirectory) {
  put(kLongPath, kSetup50);
  put("data/big.par", kSetup50);
  put("data/working$.par", working_text("99.5"));
  put("UP/WORKING$.PAR", working_text("7.2"));
  put("C:\\data\\big.par", kSetup50);  // backslashes are separators as well
  put("big.par", kSetup50);
  // The prefix is the directory part including its last separator: 7 for "./data/", 8 for
  // "C:\data\", 5 for "data/", 3 for "UP/"; a working file, in either case of letters, names the
  // run after its parameter 00.
  const TailCase kCases[] = {
      {"./data/big.par", "", {}, "./data/big.ps", 7, 50},
      {"C:\\data\\big.par", "", {}, "C:\\data\\big.ps", 8, 50},
      {"data/working$.par", "", {}, "data/RT100.ps", 5, 99.5},
      {"UP/WORKING$.PAR", "", {}, "UP/RT07_.ps", 3, 7.2},
      // A file of the current directory needs no "./"; a name that is no file
      // is dropped.
      {"big.par", "", {}, "big.ps", 0, 50},
      {"none.par",
       "\n",
       {" Dropped none.par            ... unrecognized. Ignoring it.", "<prompt>",
        "  Defaults assumed. Name: RT80_"},
       "RT80_.ps",
       0,
       80},
      // A path longer than 80 characters is used whole.
      {kLongPath, "", {}, kLongPlot, 93, 50},
  };
  for (const TailCase& c : kCases) {
    SCOPED_TRACE(c.tail);
    m_ = std::make_unique<pattern::Model>();
    labels_ = run::SetupLabels();
    EXPECT_THAT(start(c.tail, c.typed), ElementsAreArray(c.screen));
    EXPECT_EQ(params::output_paths(m_->base).plot, c.plot);
    EXPECT_EQ(m_->base.buffer, padded(c.plot));
    EXPECT_EQ(m_->base.prefix_length, c.prefix);
    EXPECT_EQ(m_->params.par(0), c.par00);
  }
}

TEST_F(StartUp, CommandLineSetupFixesLabelBaseEndAndWorkingFile) {
  put("data/big.par", kSetup50);
  // With a setup file on the command line and no typed input, start-up reads no line from the
  // console.
  start("./data/big.par", "");
  EXPECT_EQ(labels_.slot[9], "big     ");
  EXPECT_EQ(m_->base.label_length, 3);
  EXPECT_EQ(m_->base.base_end, 11);
  const params::OutputPaths paths = params::output_paths(m_->base);
  EXPECT_EQ(paths.report, "./data/big.txt");
  EXPECT_EQ(paths.residua, "./data/big.res");  // base(1 ... e - 1) + ".res"
  EXPECT_EQ(paths.stem, "./data/big.");        // the data files' console name
  EXPECT_EQ(params::working_file_path(m_->base), "./data/working$.par");
}

TEST_F(StartUp, EndOfConsoleInputEndsTheRun) {
  // Input that ends at once, after a refused line, or after "$" finds no saved file.
  for (const char* typed : {"", "x\n", "$\n"}) {
    SCOPED_TRACE(typed);
    m_ = std::make_unique<pattern::Model>();
    start("", typed);
    EXPECT_EQ(ended_, run::StartUp::InputEnded);
  }
}

// A setup file named on the command line is read or the run ends: it is
// never replaced by the defaults without a word.
TEST_F(StartUp, AMissingOrUnreadableSetupFileOnTheCommandLineEndsTheRun) {
  fs::create_directories("data");
  // The fresh directory holds only the empty data folder, so none of these names a readable setup
  // file; "./data" is the folder itself.
  for (const char* tail : {"./data/none.par", "data/big", "./data", "data/working$.par"}) {
    SCOPED_TRACE(tail);
    m_ = std::make_unique<pattern::Model>();
    EXPECT_THROW(start(tail, ""), core::FatalError);
  }
}

TEST_F(StartUp, UnreadableSetupOrWorkingFileEndsTheRun) {
  // The letter O in "5O.000" makes the value unreadable.
  put("RT.par", "       SETTABLE\n" + std::string(40, ' ') + "  5O.000\n");
  EXPECT_THROW(start("", "\n"), core::FatalError);
  // Three values where the working file needs 30.
  put(params::kWorkingFileName, "80 10 63\n");
  EXPECT_THROW(start("", "$\n"), core::FatalError);
}

}  // namespace
