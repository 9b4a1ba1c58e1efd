/*
 * Tests the feed-array dialogue FEEDOFF, the example array it generates, the naming of feed files
 * and the reading of those files. The FeedDialogue fixture holds the table, the nx by ny size, the
 * wavelength, the base name and the console. Each run types a list of lines into FEEDOFF and then
 * records how the dialogue ended and how many lines it read. Edits address an entry by letter, row
 * and column. A capital A, or an undefined table, leads to the definition, which reads a named
 * file or generates the example for ENTER. FeedFile writes those files into a directory of its own
 * for each test.
 */
#include "rays/feed_array.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "typed_lines.h"

namespace {

using rays::FeedTable;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr double kExamplePi = 3.141592653589;  // the example's own pi
// The prompt that ends each accepted record on the same line.
constexpr const char* kNextEntry = ".  Next entry or \"ENTER\" to quit: ";

using Column = std::array<double, FeedTable::kCapacity> FeedTable::*;
// The five columns that same_entries compares.
constexpr Column kColumns[] = {&FeedTable::x, &FeedTable::y, &FeedTable::z, &FeedTable::amp,
                               &FeedTable::phase};

// Compares only the feed columns, not the definitions count.
bool same_entries(const FeedTable& a, const FeedTable& b) {
  for (Column c : kColumns) {
    if (a.*c != b.*c) return false;
  }
  return true;
}

// Counts each line that contains the text, however often it occurs in that line.
int count_of(const std::vector<std::string>& lines, const std::string& part) {
  int n = 0;
  for (const std::string& l : lines) n += l.find(part) != std::string::npos ? 1 : 0;
  return n;
}

// A defined 2 x 3 array, edited through the dialogue.
class FeedDialogue : public ::testing::Test {
 protected:
  // Marks the table as defined, so the dialogue starts by offering edits rather than the
  // definition.
  FeedDialogue() { table.definitions = 1; }

  void run(std::vector<std::string> lines) {
    rays_test::TypedLines typed(std::move(lines));
    // FEEDOFF may change nx and ny, which is why the tests check them afterwards.
    end = rays::FEEDOFF(table, nx, ny, lambda, base, typed.source(), console);
    lines_read = typed.read();
  }

  FeedTable table;
  int nx = 2, ny = 3;
  double lambda = 1;
  params::BaseName base;
  format::RecordBuffer console{81};
  std::size_t lines_read = 0;
  rays::FeedDialogueEnd end = rays::FeedDialogueEnd::Defined;
};

TEST_F(FeedDialogue, AnEditSetsOneEntryAndIsAnsweredWithTheAcceptedRecord) {
  // One edit line and the entry and value it must set.
  struct Case {
    const char* line;
    Column column;
    std::size_t entry;  // from 0
    double value;
    const char* answer;  // before the closing text
  };
  // The entry index is (row - 1) * ny + (column - 1) with ny = 3. So "a 2 3" sets entry 5 and "p 2
  // 1" sets entry 3. Commas and blanks both separate fields, and a letter may run straight into
  // the row.
  const Case cases[] = {
      {"a 2 3,.512", &FeedTable::amp, 5, 0.512, " Accepted: a  2  3 0.512"},
      {"x 1 2 -0.25", &FeedTable::x, 1, -0.25, " Accepted: x  1  2-0.250"},
      {"p 2,1,3.1416", &FeedTable::phase, 3, 3.1416, " Accepted: p  2  1 3.142"},
      {"y 1 1 1e-3", &FeedTable::y, 0, 0.001, " Accepted: y  1  1 0.001"},
      {"z2 2 0.04", &FeedTable::z, 4, 0.04, " Accepted: z  2  2 0.040"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    table = FeedTable{};
    table.definitions = 1;
    console.lines.clear();
    run({c.line, ""});
    FeedTable want{};
    (want.*c.column)[c.entry] = c.value;
    EXPECT_TRUE(same_entries(table, want));
    EXPECT_EQ(console.lines.back(), std::string(c.answer) + kNextEntry);
    // The edit and the closing ENTER must both be read, and nothing more.
    EXPECT_EQ(lines_read, 2u);
    EXPECT_EQ(nx, 2);
    EXPECT_EQ(ny, 3);
  }
}

TEST_F(FeedDialogue, AnotherLetterChangesNothingButIsStillAnswered) {
  // The letter q names no column, so the table keeps its defaults, but the line is still echoed as
  // accepted.
  run({"q 1 1 5", ""});
  EXPECT_TRUE(same_entries(table, FeedTable{}));
  EXPECT_EQ(console.lines.back(), std::string(" Accepted: q  1  1 5.000") + kNextEntry);
}

TEST_F(FeedDialogue, AnUnusableLineIsRefusedWholeAndTheNextLineIsTaken) {
  struct Case {
    std::string line;
    const char* why;
  };
  // The line is refused either for its form or for a row or column outside 2 x 3. A valid edit of
  // entry 0 follows, to show that the refused line changed nothing.
  const Case cases[] = {
      {"a 2", "a row, a column and a value"},
      {"a two 3 1", "a row, a column and a value"},
      {"a 1 1,,", "a row, a column and a value"},
      {"a 1 1 /", "a row, a column and a value"},
      {"x", "a row, a column and a value"},
      {"a 3 1 1", "rows 1 to 2 and columns 1 to 3"},
      {"a 1 4 1", "rows 1 to 2 and columns 1 to 3"},
      {"a 0 1 1", "rows 1 to 2 and columns 1 to 3"},
      {"q 1 -1 1", "rows 1 to 2 and columns 1 to 3"},
      // A value running past column 50 is not cut there and then read.
      {"a 1 1 0.5" + std::string(41, '0') + "1e3", "columns 2 to 50"},
      {"a 1 1 0.5" + std::string(400, '0'), "longer than the 300 read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    table = FeedTable{};
    table.definitions = 1;
    console.lines.clear();
    run({c.line, "a 1 1 0.5", ""});
    FeedTable want{};
    want.amp[0] = 0.5;
    EXPECT_TRUE(same_entries(table, want));
    // The refusal is the third record. The bare prompt follows it, and then the record of the
    // valid edit.
    ASSERT_EQ(console.lines.size(), 5u);
    EXPECT_THAT(console.lines[2], StartsWith("  Line ignored: "));
    EXPECT_THAT(console.lines[2], HasSubstr(c.why));
    EXPECT_EQ(console.lines[3], " Next entry or \"ENTER\" to quit: ");
    EXPECT_EQ(console.lines[4], std::string(" Accepted: a  1  1 0.500") + kNextEntry);
  }
}

TEST_F(FeedDialogue, ALineBeginningWithABlankLeavesTheTableAsItWas) {
  table.amp[2] = 0.25;
  const FeedTable before = table;
  // A line that begins with a blank ends the edits without changing the table, and no definition
  // is entered.
  run({" a 1 1 5"});
  EXPECT_TRUE(same_entries(table, before));
  EXPECT_EQ(table.definitions, 1);
  EXPECT_EQ(
      count_of(console.lines, "Warning: This is feed array mode! Type A to change the array."), 1);
  EXPECT_EQ(count_of(console.lines, "Offsets, amp's"), 0);
}

TEST_F(FeedDialogue, CapitalAReturnsToTheDefinitionAndUndefinedTablesStartThere) {
  for (int definitions : {1, 0}) {
    SCOPED_TRACE(definitions);
    table = FeedTable{};
    table.definitions = definitions;
    console.lines.clear();
    // A defined table needs "A" to reach the definition, while an undefined one starts there. The
    // ENTER then generates the example.
    run(definitions == 1 ? std::vector<std::string>{"A", ""} : std::vector<std::string>{""});
    EXPECT_EQ(table.definitions, 1);
    EXPECT_EQ(count_of(console.lines, "Offsets, amp's and phases of feed array required."), 1);
    EXPECT_EQ(count_of(console.lines, "Type filename or press ENTER (to generate example): "), 1);
    // Only the defined table gets the feed-array-mode warning.
    EXPECT_EQ(count_of(console.lines, "Warning"), definitions);
    // The example fills exactly the 2 x 3 entries, so entry 6 keeps its default.
    EXPECT_EQ(table.amp[0], 1);  // the example, 2 rows of 3 feeds
    EXPECT_EQ(table.amp[5], 1);
    EXPECT_EQ(table.amp[6], 0);
  }
}

TEST_F(FeedDialogue, TheEndOfTheConsoleInputEndsTheDialogue) {
  for (int definitions : {1, 0}) {
    table.definitions = definitions;
    // With no lines at all, the dialogue ends as InputEnded whether or not the table was defined.
    run({});
    EXPECT_EQ(end, rays::FeedDialogueEnd::InputEnded);
  }
}

TEST(ExampleArray, SquareArraysSpanHalfWavelengthStepsWithPhaseRings) {
  struct Case {
    int nx, ny;
    std::vector<double> x, y, phase;
  };
  const double pi = kExamplePi;
  // With wavelength 1, two feeds along an axis sit at plus and minus 0.5, and three at -0.75, 0
  // and 0.75. Entries run row by row, so x changes from row to row and y within a row. The 3 x 3
  // phases alternate between 0 and pi with the centre at 0.
  const Case cases[] = {
      {1, 1, {0}, {0}, {0}},
      {2, 2, {-.5, -.5, .5, .5}, {-.5, .5, -.5, .5}, {pi, pi, pi, pi}},
      {3,
       3,
       {-.75, -.75, -.75, 0, 0, 0, .75, .75, .75},
       {-.75, 0, .75, -.75, 0, .75, -.75, 0, .75},
       {0, pi, 0, pi, 0, pi, 0, pi, 0}},
      // Three rows of two feeds: each axis spaced by its own count.
      {3, 2, {-.75, -.75, 0, 0, .75, .75}, {-.5, .5, -.5, .5, -.5, .5}, {pi, pi, pi, pi, pi, pi}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nx << " x " << c.ny);
    FeedTable t;
    // The z column is filled beforehand to show that example_array leaves it as it was.
    t.z.fill(0.07);
    const std::size_t n = c.x.size();
    // Marks the first entry past the array, to show that example_array writes only nx * ny
    // entries.
    t.amp[n] = 9;
    rays::example_array(t, c.nx, c.ny, 1.0);
    for (std::size_t e = 0; e < n; ++e) {
      SCOPED_TRACE(e);
      EXPECT_DOUBLE_EQ(t.x[e], c.x[e]);
      EXPECT_DOUBLE_EQ(t.y[e], c.y[e]);
      EXPECT_EQ(t.phase[e], c.phase[e]);
      EXPECT_EQ(t.amp[e], 1);
      EXPECT_EQ(t.z[e], 0.07);
    }
    EXPECT_EQ(t.amp[n], 9);
    EXPECT_EQ(t.x[n], 0);
  }
}

TEST(ExampleArray, ScalesWithTheWavelength) {
  FeedTable t;
  rays::example_array(t, 3, 3, 0.06);
  // The 3 x 3 corners at 0.75 wavelengths give 0.75 * 0.06 = 0.045 m.
  EXPECT_DOUBLE_EQ(t.x[0], -0.045);
  EXPECT_DOUBLE_EQ(t.y[8], 0.045);
  EXPECT_EQ(t.phase[1], kExamplePi);
  EXPECT_EQ(t.phase[4], 0);
}

TEST(FeedFileName, TheDirectoryOfTheBaseNameAndTheWholeTypedName) {
  struct Case {
    const char* buffer;
    int prefix_length;
    const char* typed;
    const char* name;
  };
  // The name is the first prefix_length characters of the base name followed by the whole typed
  // name, with trailing blanks dropped. The typed name is not shortened at any length;
  // "C:\\dish\\" is the 8-character prefix.
  const Case cases[] = {
      {"RT80_.ps", 0, "array.txt", "array.txt"},
      {"RT80_.ps", 0, "abcdefghijklmnop", "abcdefghijklmnop"},
      {"RT80_.ps", 0, "arr.txt     ", "arr.txt"},
      {"C:\\dish\\dish1.ps", 8, "arr.txt", "C:\\dish\\arr.txt"},
      {"run/dish1.ps", 4, "feeds_for_dish1.txt", "run/feeds_for_dish1.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    params::BaseName base;
    base.write_from(1, c.buffer);
    base.prefix_length = c.prefix_length;
    EXPECT_EQ(rays::feed_file_name(base, c.typed), c.name);
  }
}

// Feed-array files in a directory of their own, which the base name carries.
class FeedFile : public FeedDialogue {
 protected:
  // Each test gets its own directory, named after the seed and the test. The table starts
  // undefined, so a typed line is taken as a file name. The 5 x 5 size shows whether a file
  // overwrote it.
  FeedFile() {
    dir = std::filesystem::temp_directory_path() /
          ("kavrel_feeds_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    const std::string prefix = dir.string() + "/";
    base.write_from(1, prefix + "RT80_.ps");
    base.prefix_length = static_cast<int>(prefix.size());
    table.definitions = 0;
    nx = ny = 5;
  }
  // Removes the test's files, FIFO and link with the directory.
  ~FeedFile() override { std::filesystem::remove_all(dir); }

  void write(const std::string& name, const std::string& text) {
    // Binary mode writes the text byte for byte, so the CRLF line endings in the texts reach the
    // reader.
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }

  std::filesystem::path dir;
};

TEST_F(FeedFile, AFileAfterItsMarkerLineGivesTheSizeAndTheRows) {
  // The marker must start in column 1, so the indented "Array size" line is passed over. Each
  // array row gives an X, Y, Z, A and P line, and the "9" after "X(2)" is not read as a value.
  // "2*0.5" repeats a value.
  write("array.txt",
        "Feeds made by hand\r\n"
        " Array size  9  9   (a blank first column is no marker)\r\n"
        "Array size   2   3\r\n"
        "\r\n"
        "    row values\r\n"
        "X(1):  0.1  0.2  0.3\r\n"
        "Y(1): -0.1,-0.2,-0.3\r\n"
        "Z(1):  0 0 0.01\r\n"
        "A(1):  1 2 3\r\n"
        "P(1):  0 1.5 3\r\n"
        "X(2)9  1.1 1.2 1.3\r\n"
        "Y(2)9  2*0.5 0.7\r\n"
        "Z(2)9  3*0\r\n"
        "A(2)9  4 5 6\r\n"
        "P(2)9  .5 .25 .125\r\n");
  run({"array.txt"});
  EXPECT_EQ(nx, 2);
  EXPECT_EQ(ny, 3);
  EXPECT_EQ(table.definitions, 1);
  // A file read that succeeds ends the dialogue after the file name alone.
  EXPECT_EQ(lines_read, 1u);
  FeedTable want{};
  want.x = {0.1, 0.2, 0.3, 1.1, 1.2, 1.3};
  want.y = {-0.1, -0.2, -0.3, 0.5, 0.5, 0.7};
  want.z = {0, 0, 0.01, 0, 0, 0};
  want.amp = {1, 2, 3, 4, 5, 6};
  want.phase = {0, 1.5, 3, 0.5, 0.25, 0.125};
  EXPECT_TRUE(same_entries(table, want));
  EXPECT_EQ(count_of(console.lines, "Cannot"), 0);
}

TEST_F(FeedFile, AFileThatCannotBeUsedIsNamedAndTheDefinitionAsksAgain) {
  struct Case {
    const char* what;
    const char* text;  // nullptr: no such file
    std::string line;
  };
  const std::string name = path("bad.txt");
  // 5000 blanks with no line end, longer than the 4096-character line limit.
  const std::string endless(5000, ' ');
  // The read is refused when the marker is missing, the file cannot be opened, a line is too long,
  // the size is over capacity, a count is missing, a row is short or malformed, the file ends
  // early, or no heading follows. Each line message gives the file's full name and, where there is
  // one, the line number.
  const Case cases[] = {
      {"no marker", "Feeds\n Array size 2 3\nhead\n",
       " Cannot find \"Array size\" in this file!!!"},
      {"missing", nullptr,
       "  Feed array file \"" + name + "\" cannot be opened: No such file or directory"},
      {"a line without end", endless.c_str(),
       "  Feed array file \"" + name + "\" has a line longer than 4096 characters (line 1)"},
      {"too many feeds", "Array size 32 31\nhead\n",
       "  Cannot use the feed array file \"" + name + "\": 32 x 31 feeds"},
      {"too many rows", "Array size 40 10\nhead\n",
       "  Cannot use the feed array file \"" + name + "\": 40 x 10 feeds"},
      {"one count", "Array size 2\nhead\n",
       "  Cannot read the feed array file \"" + name + "\", line 1: "},
      {"short row", "Array size 1 3\nhead\nX    1 2 3\nY    1 2\n",
       "  Cannot read the feed array file \"" + name + "\", line 4: "},
      {"bad number", "Array size 1 3\nhead\nX    1 2 three\n",
       "  Cannot read the feed array file \"" + name + "\", line 3: "},
      {"ends early", "Array size 1 3\nhead\nX    1 2 3\n",
       "  Cannot read the feed array file \"" + name + "\", line 3: "},
      {"no heading", "Array size 1 3\n\n\n", "  Cannot read the feed array file \"" + name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the last case's file, so that the missing case finds no file.
    std::filesystem::remove(name);
    if (c.text) write("bad.txt", c.text);
    table = FeedTable{};
    nx = ny = 2;
    console.lines.clear();
    run({"bad.txt", ""});
    EXPECT_THAT(console.lines, Contains(StartsWith(c.line)));
    // After the refusal the definition asks for a file name again. The following ENTER generates
    // the example.
    EXPECT_EQ(count_of(console.lines, "Type filename or press ENTER"), 2);
    // The definitions count reaches 2, one for each pass through the definition.
    EXPECT_EQ(table.definitions, 2);
    EXPECT_EQ(nx, 2);  // the example that followed, with the size as it was
    EXPECT_EQ(ny, 2);
    // Entry 3 is the last of the 2 x 2 example, built with the size the file did not change.
    EXPECT_EQ(table.amp[3], 1);
  }
}

// Reading a device or a FIFO would never end (or never begin): such a name is
// refused before it is opened.
TEST_F(FeedFile, ANameThatIsNotAnOrdinaryFileIsRefusedBeforeItIsOpened) {
  std::filesystem::create_directory(dir / "folder");
  // A link to a device and a FIFO, beside the folder: none of them is an ordinary file.
  std::filesystem::create_symlink("/dev/zero", dir / "zero");
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  for (const std::string typed : {"folder", "zero", "fifo"}) {
    SCOPED_TRACE(typed);
    table = FeedTable{};
    console.lines.clear();
    run({typed, ""});
    EXPECT_THAT(console.lines,
                Contains("  Feed array file \"" + path(typed) + "\" is not an ordinary file"));
    EXPECT_EQ(table.definitions, 2);
  }
}

TEST_F(FeedFile, AFileThatFailsHalfwayLeavesTheTableAsItWas) {
  write("half.txt",
        "Array size 2 2\nhead\nX    1 2\nY    1 2\nZ    1 2\nA    1 2\nP    1 2\nX 1\n");
  table.definitions = 1;
  nx = ny = 2;
  table.amp[1] = 0.25;
  table.x[3] = 0.5;
  const FeedTable before = table;
  // After "A" and the failing file, no line is left to type, so the dialogue ends as InputEnded.
  run({"A", "half.txt"});
  EXPECT_EQ(end, rays::FeedDialogueEnd::InputEnded);
  // The first row read from the file is discarded, and the table and size stay as they were
  // before.
  EXPECT_TRUE(same_entries(table, before));
  EXPECT_EQ(nx, 2);
}

}  // namespace
