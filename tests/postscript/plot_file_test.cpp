// The plot file: line writer, opening and naming, header, prolog, page
// set-up, scale factor and trailer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "postscript/plot_capture.h"
#include "postscript/plot_writer.h"

namespace {

using plot_test::file_bytes;
using plot_test::file_records;
using plot_test::fixed_time;
using plot_test::PlotCapture;
using plot_test::TempDir;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

// Each case pairs a line buffer with the one record it should become in the file.
struct LineCase {
  const char* buffer;
  const char* record;
};

// The cases are written in this order onto one page, so record i is compared with case i. In "x \t
// y" the blank, the dropped tab and the blank make two runs of one blank each, so both blanks
// stay.
const LineCase kLines[] = {
    // Blank runs outside strings fold to one blank; trailing blanks go.
    {"   12.50   -3.00 L   ", " 12.50 -3.00 L"},
    // Inside a string every blank stays, and folding resumes after it.
    {"(a  b)   show", "(a  b) show"},
    // An escaped closing parenthesis does not close the string.
    {"(a\\)  b) show", "(a\\)  b) show"},
    // Only the character before a parenthesis is looked at, so one that
    // follows an escaped backslash counts as escaped too.
    {"(a\\\\)  b", "(a\\\\)  b"},
    // An escaped opening parenthesis does not open one.
    {"\\(  x", "\\( x"},
    // Nested parentheses.
    {"(a (b)  c)  d", "(a (b)  c) d"},
    // A buffer of blanks writes an empty record.
    {"     ", ""},
    {"", ""},
    // Codes outside 32..127 are dropped, but they still break a blank run.
    {"x\t\ty", "xy"},
    {"x \t y", "x  y"},
    {"caf\xc3\xa9 ok", "caf ok"},
    {"del\x7f", "del\x7f"},
};

// Each FILLER call writes exactly one record, even for an empty or all-blank buffer, so the drawn
// records match the table one for one.
TEST(LineWriter, FoldsBlankRunsOutsideStringsOnly) {
  PlotCapture page;
  for (const LineCase& c : kLines) {
    page.writer().line() = c.buffer;
    page.writer().FILLER();
  }
  const auto drawn = page.drawn();
  // ASSERT stops the test on a count mismatch, so the loop below never indexes past either array.
  ASSERT_EQ(drawn.size(), std::size(kLines));
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    SCOPED_TRACE(kLines[i].buffer);
    EXPECT_EQ(drawn[i], kLines[i].record);
  }
}

// 130 'a's plus "bcdef" is 135 characters. Only the first 132 reach the record, so "def" is lost
// and "bc" ends it.
TEST(LineWriter, WritesAtMost132CharactersOfTheBuffer) {
  PlotCapture page;
  page.writer().line() = std::string(130, 'a') + "bcdef";
  page.writer().FILLER();
  EXPECT_THAT(page.drawn(), ElementsAre(std::string(130, 'a') + "bc"));
}

// LENSTR counts up to the last non-blank within the first n characters. With "ab c" and n = 3 only
// "ab " is seen, giving 2. An n past the string's end gives the full trimmed length. A zero or
// negative n gives 0. BLKSTP drops the leading blanks.
TEST(Lenstr, FindsTheLastNonBlankAmongTheFirstCharacters) {
  using postscript::LENSTR;
  EXPECT_EQ(LENSTR("abc  ", 5), 3);
  EXPECT_EQ(LENSTR("ab c", 3), 2);
  EXPECT_EQ(LENSTR("ab c", 2), 2);
  EXPECT_EQ(LENSTR("abc", 132), 3);
  EXPECT_EQ(LENSTR("    ", 4), 0);
  EXPECT_EQ(LENSTR("abc", 0), 0);
  EXPECT_EQ(LENSTR("abc", -2), 0);
  EXPECT_EQ(postscript::BLKSTP("     1"), "1");
}

// Opens a page in the given orientation, ends it at once, and returns every record, header and
// trailer included. A failing PSINIT is reported, but the file is still read.
std::vector<std::string> blank_page(int orientation, const std::string& path) {
  format::RecordBuffer console;
  postscript::PlotWriter writer(console, fixed_time);
  writer.NEWDEV(path, 0);
  EXPECT_TRUE(writer.PSINIT(orientation).ok());
  writer.PLOTND();
  return file_records(path);
}

TEST(PageSetUp, PortraitWritesHeaderPrologAndSetUpInOrder) {
  TempDir dir;
  const std::string path = dir.file("order.ps");
  const auto recs = blank_page(1, path);
  // This floor covers the fixed indexes 0 to 7 read below.
  ASSERT_GT(recs.size(), 20u);
  EXPECT_EQ(recs[0], "%!PS-Adobe-3.0");
  EXPECT_EQ(recs[1], "%%Title: " + path);
  EXPECT_EQ(recs[2], "%%CreationDate: 03/05/24 07:08:09");
  EXPECT_EQ(recs[3], "%%Creator: KURVEX PostScript Plotting Package");
  EXPECT_EQ(recs[4], "%%Pages: (atend)");
  EXPECT_EQ(recs[5], "%%EndComments");
  EXPECT_THAT(recs[6], StartsWith("%Library Creator:"));
  EXPECT_EQ(recs[7], "%%BeginProlog");

  // The page comment is found by its text because this test does not pin the prolog's length.
  const auto page = std::find(recs.begin(), recs.end(), "%%Page: 1 1");
  ASSERT_NE(page, recs.end());
  EXPECT_EQ(*(page - 1), "%%EndProlog");
  // The two scale records follow the pattern that ScaleFactor shows: the previous factor undone,
  // then the new one, both 1 here. The origin moves by 18 points, a quarter inch. The last four
  // records are the trailer that PlotCapture strips.
  const std::vector<std::string> after(page + 1, recs.end());
  EXPECT_THAT(
      after,
      ElementsAre("/Curfnt /Helvetica findfont def", " 12 Setf", " 1.000 1.000 scale",
                  " 1.000 1.000 scale", "Slw0", " 0.000 Sg", " 0.000 0.000 0.000 Sc",
                  " 18.00 18.00 SM", " 18.00 18.00 translate", " 18.00 0.00 SM",
                  " 18.00 0.00 translate", "stroke showpage", "%%Trailer", "%%Pages: 1", "%%EOF"));
}

TEST(PageSetUp, LandscapeRotatesThePageBeforeMovingTheOrigin) {
  TempDir dir;
  const auto recs = blank_page(0, dir.file("landscape.ps"));
  const auto sc = std::find(recs.begin(), recs.end(), " 0.000 0.000 0.000 Sc");
  ASSERT_NE(sc, recs.end());
  // recs.end() - 4 leaves out the trailer. Compared with portrait, the second origin move swaps
  // its offsets, 0 and 18.
  EXPECT_THAT(std::vector<std::string>(sc + 1, recs.end() - 4),
              ElementsAre("90 rotate 0 -8.5 inch translate", " 18.00 18.00 SM",
                          " 18.00 18.00 translate", " 0.00 18.00 SM", " 0.00 18.00 translate"));
}

TEST(PageSetUp, PrologHoldsItsFixedRecordsAndTheWordWrapping) {
  TempDir dir;
  const auto recs = blank_page(1, dir.file("prolog.ps"));
  // at gives the index of the first exact match, or recs.size() when there is none.
  const auto at = [&](const std::string& rec) {
    return std::find(recs.begin(), recs.end(), rec) - recs.begin();
  };
  const auto slw = at("/Slw {72.0000 mul setlinewidth} def");
  const auto slw0 = at("/Slw0 {.24 setlinewidth} bind def");
  const auto wrapping = at("%Line Breaking Procedure");
  const auto xposd = at("/Xposd {/Xpos exch def} def");
  // The line-breaking procedure starts directly after the two width definitions and ends before
  // Xposd.
  EXPECT_EQ(slw0, slw + 1);
  EXPECT_EQ(wrapping, slw0 + 1);
  EXPECT_LT(wrapping, xposd);
  EXPECT_LT(xposd, at("%%EndProlog"));
  const auto defines = [&](const std::string& name) {
    // rfind(name, 0) == 0 is a prefix test. The trailing blank in each name keeps a longer name
    // that starts the same way from matching.
    return std::any_of(recs.begin() + wrapping, recs.begin() + xposd,
                       [&](const std::string& r) { return r.rfind(name, 0) == 0; });
  };
  EXPECT_TRUE(defines("/TurnLineFL "));
  EXPECT_TRUE(defines("/parms "));
  // The prolog holds the Cs definition twice.
  EXPECT_EQ(std::count(recs.begin(), recs.end(), "/Cs {closepath stroke} def"), 2);
  EXPECT_EQ(at("%/Xypd {/Yp exch def /Xp exch def} def"),
            at("/xydef {/Xp Xpos def /Yp Ypos def} def") + 1);
  // The Ar definition spans two records, and the second one closes it.
  EXPECT_EQ(recs[static_cast<std::size_t>(at("/Ar {moveto 2 copy lineto 4 -2 roll")) + 1],
            " moveto lineto lineto stroke } def");
}

TEST(PlotFile, EveryRecordEndsWithCarriageReturnAndLineFeed) {
  TempDir dir;
  const std::string path = dir.file("ends.ps");
  blank_page(1, path);
  const std::string bytes = file_bytes(path);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'),
            std::count(bytes.begin(), bytes.end(), '\r'));
  // "%%EOF\r\n" is seven bytes, so the file ends with the last record and its terminator, with
  // nothing after it.
  EXPECT_EQ(bytes.substr(bytes.size() - 7), "%%EOF\r\n");
}

// Runs a test in a folder of its own and returns to the previous one.
class InFolder {
 public:
  // Keeps the current folder and changes into p. The destructor returns to the kept folder.
  explicit InFolder(const std::filesystem::path& p) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(p);
  }
  ~InFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST(PlotFile, WithoutANameTheFileIsKurvexAndASecondPlotKeepsItsName) {
  TempDir dir;
  // It is declared after the TempDir, so it is destroyed first and leaves the folder before the
  // folder is removed.
  InFolder here(dir.path());
  format::RecordBuffer console;
  postscript::PlotWriter writer(console, fixed_time);
  // With no NEWDEV call, the plot goes to kurvex.ps in the current folder, which is why the test
  // runs inside dir.
  ASSERT_TRUE(writer.PSINIT(1).ok());
  writer.PLOTND();
  EXPECT_EQ(file_records("kurvex.ps")[1], "%%Title: kurvex.ps");

  // The trailing blanks of the name do not reach the title or the file name.
  writer.NEWDEV("first.ps      ", 7);
  ASSERT_TRUE(writer.PSINIT(1).ok());
  writer.PLOTND();
  EXPECT_EQ(file_records("first.ps")[1], "%%Title: first.ps");
  // Removing the file shows that the third plot, made without NEWDEV, writes a new file under the
  // kept name.
  std::filesystem::remove("first.ps");
  ASSERT_TRUE(writer.PSINIT(1).ok());
  writer.PLOTND();
  EXPECT_EQ(writer.file_name(), "first.ps");
  EXPECT_TRUE(std::filesystem::exists("first.ps"));
}

// The old file stays whole until the new page is complete, and no partial
// file is left beside it.
TEST(PlotFile, AnExistingFileIsReplacedOnlyByACompletePage) {
  TempDir dir;
  const std::string path = dir.file("taken.ps");
  // The temporary stream closes at the end of this statement, before the writer opens the same
  // path.
  std::ofstream(path) << "keep";
  format::RecordBuffer console;
  postscript::PlotWriter writer(console, fixed_time);
  writer.NEWDEV(path, 0);
  ASSERT_TRUE(writer.PSINIT(1).ok());
  writer.PLOT(1, 1, 2);
  // While the page is open, the old content is untouched.
  EXPECT_EQ(file_bytes(path), "keep");

  // A second PSINIT abandons the unfinished page.
  ASSERT_TRUE(writer.PSINIT(1).ok());
  writer.PLOT(1, 1, 2);
  const format::FileStatus status = writer.PLOTND();
  EXPECT_TRUE(status.ok()) << status.reason();
  EXPECT_EQ(file_records(path).back(), "%%EOF");
  // Only taken.ps is left in the folder, so neither the abandoned page nor any working file
  // remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(PlotFile, AFileThatCannotBeCreatedIsReportedAndNothingIsDrawn) {
  TempDir dir;
  format::RecordBuffer console;
  postscript::PlotWriter writer(console, fixed_time);
  const std::string path = dir.file("no-such-folder/plot.ps");
  writer.NEWDEV(path, 0);
  const format::FileStatus opened = writer.PSINIT(1);
  // The failure is reported by PSINIT's status, not by an exception.
  EXPECT_EQ(opened.error, ENOENT);
  EXPECT_FALSE(writer.is_open());
  // Drawing on a plot that did not open writes nothing and does not fail.
  writer.PLOT(1, 1, 2);
  writer.KEKSYMC(1, 1, 0.1f, "text", 0, 4, 0);
  const format::FileStatus ended = writer.PLOTND();
  // PLOTND repeats the opening error, and the path, for a plot that never opened.
  EXPECT_EQ(ended.error, ENOENT);
  EXPECT_EQ(ended.path, path);
}

TEST(ScaleFactor, EachFactorFirstUndoesThePreviousOne) {
  PlotCapture page;
  page.writer().FACTOR(0.5f);
  page.writer().FACTOR(1.0f);
  // Undoing 0.5 takes a scale of 1 / 0.5 = 2 before the factor 1 is applied.
  EXPECT_THAT(page.drawn(), ElementsAre(" 1.000 1.000 scale", " 0.500 0.500 scale",
                                        " 2.000 2.000 scale", " 1.000 1.000 scale"));
}

}  // namespace
