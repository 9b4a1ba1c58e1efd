// Fonts, placed texts and numbers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "postscript/plot_capture.h"
#include "postscript/plot_writer.h"

namespace {

using plot_test::PlotCapture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// SETFNT 30 selects Times-Bold, and 36 and 0 fall back to Helvetica. Each call rewrites the
// current size of 12, and each unknown number adds two console lines.
TEST(Fonts, AFontOfTheTableIsDefinedAndAnUnknownOneFallsBackToHelvetica) {
  PlotCapture page;
  page.writer().SETFNT(30);
  page.writer().SETFNT(36);
  page.writer().SETFNT(0);
  EXPECT_THAT(page.drawn(), ElementsAre("/Curfnt /Times-Bold findfont def", " 12 Setf",
                                        "/Curfnt /Helvetica findfont def", " 12 Setf",
                                        "/Curfnt /Helvetica findfont def", " 12 Setf"));
  EXPECT_THAT(
      page.console.lines,
      ElementsAre(" Invalid font number encountered in **setfnt**", " Using Helvetica default",
                  " Invalid font number encountered in **setfnt**", " Using Helvetica default"));
}

TEST(Text, LeftAlignedUnrotatedTextWritesPositionMeasureShowAndEnd) {
  PlotCapture page;
  page.writer().KEKSYMC(1, 2, 0.15f, "Gain", 0, 4, 0);
  // The order is: save, size (0.15 inch gives 18), position in points, measure with Lend, show,
  // then the angle for continued text.
  EXPECT_THAT(page.drawn(), ElementsAre("S", " 18 Setf", " 72.00 Xposd", " 144.00 Yposd",
                                        "(Gain) Lend", "xydef mover (Gain) show", " 0.0 Xyprset"));
}

// The size is h × 72 × 5/3 with the fraction cut off: 0.15 gives 18 and 0.02 gives 2.4, cut to 2.
// For 0.1 the expected 11 shows that the computed value falls just short of 12 before it is cut. A
// Setf record appears only when the size changes, so the repeated 0.1 writes none.
TEST(Text, FontSizeIsFiveThirdsOfTheHeightInPointsTruncated) {
  struct Case {
    float h;
    const char* record;  // nullptr: the size is unchanged
  };
  const Case cases[] = {
      {0.1f, " 11 Setf"}, {0.1f, nullptr}, {0.15f, " 18 Setf"}, {0.02f, " 2 Setf"}};
  PlotCapture page;
  std::vector<std::string> want;
  for (const Case& c : cases) {
    page.writer().KEKSYMC(0, 0, c.h, "x", 0, 1, 0);
    want.push_back("S");
    if (c.record != nullptr) want.push_back(c.record);
    want.insert(want.end(),
                {" 0.00 Xposd", " 0.00 Yposd", "(x) Lend", "xydef mover (x) show", " 0.0 Xyprset"});
  }
  EXPECT_EQ(page.drawn(), want);
  EXPECT_EQ(page.writer().font_size(), 2);
}

TEST(Text, ParenthesesAndBackslashesAreEscapedInsideTheString) {
  PlotCapture page;
  page.writer().KEKSYMC(0, 0, 0.1f, "a(b) \\ c", 0, 8, 0);
  const auto drawn = page.drawn();
  ASSERT_EQ(drawn.size(), 7u);
  // A backslash goes before each parenthesis and each backslash.
  EXPECT_EQ(drawn[4], "(a\\(b\\) \\\\ c) Lend");
  EXPECT_EQ(drawn[5], "xydef mover (a\\(b\\) \\\\ c) show");
}

TEST(Text, CountsPadWithBlanksAndAnEscapedTextStaysWithin80Characters) {
  PlotCapture page;
  page.writer().KEKSYMC(0, 0, 0.1f, "ab", 0, 5, 0);
  page.writer().KEKSYMC(0, 0, 0.1f, std::string(79, 'x') + "(", 0, 80, 0);
  const auto drawn = page.drawn();
  // The second text has the same size and writes no Setf, so it adds six records. Its Lend is
  // record 10.
  ASSERT_EQ(drawn.size(), 13u);
  // Blanks inside the string are kept by the line writer.
  EXPECT_EQ(drawn[4], "(ab   ) Lend");
  // The escaped parenthesis would make 81 characters: it is left out whole.
  EXPECT_EQ(drawn[10], "(" + std::string(79, 'x') + ") Lend");
}

// The position is (-0.2, 2.925) × 72. Centring shifts by half the width along the baseline, which
// is cos 90 × 0.5 in x and sin 90 × 0.5 in y. The rotation is undone right after show.
TEST(Text, RotatedCentredTextShiftsAlongItsBaselineAndTurnsBack) {
  PlotCapture page;
  page.writer().KEKSYMC(-0.2f, 2.925f, 0.18f, "v", 90, 1, 1);
  const auto drawn = page.drawn();
  ASSERT_EQ(drawn.size(), 7u);
  EXPECT_EQ(drawn[2], " -14.40 Xposd");
  EXPECT_EQ(drawn[3], " 210.60 Yposd");
  // cos 90 in single precision is not exactly 0: the x shift is written and
  // rounds to 0.000, without a sign.
  EXPECT_EQ(drawn[4], "(v) Lend 0.000 Xposjd 0.500 Yposjd");
  EXPECT_EQ(drawn[5], "xydef mover 90.0 rotate (v) show -90.0 rotate");
  EXPECT_EQ(drawn[6], " 90.0 Xyprset");
}

TEST(Text, RightAlignedTextMovesBackByItsWholeWidth) {
  PlotCapture page;
  page.writer().KEKSYMC(7, -0.3f, 0.18f, "end", 0, 3, 2);
  const auto drawn = page.drawn();
  ASSERT_EQ(drawn.size(), 7u);
  // Right alignment shifts by cos 0 × 1 in x. The y shift is zero and is not written.
  EXPECT_EQ(drawn[4], "(end) Lend 1.000 Xposjd");
}

TEST(Text, ContinuedTextStartsAtTheEndOfThePreviousOneLeftAligned) {
  PlotCapture page;
  page.writer().KEKSYMC(1, 1, 0.1f, "first", 0, 5, 0);
  // Coordinates of 999 make the text continue from the stored end point. Its right justification
  // is ignored, no message is written, and no Setf appears because the size is unchanged.
  page.writer().KEKSYMC(999, 999, 0.1f, "next", 0, 4, 2);
  const auto drawn = page.drawn();
  ASSERT_EQ(drawn.size(), 13u);
  EXPECT_THAT(std::vector<std::string>(drawn.begin() + 7, drawn.end()),
              ElementsAre("S", "/Xpos Xpres def", "/Ypos Ypres def", "(next) Lend",
                          "xydef mover (next) show", " 0.0 Xyprset"));
  EXPECT_TRUE(page.console.lines.empty());
}

TEST(Text, ABadJustificationIsReportedAndTreatedAsLeft) {
  PlotCapture page;
  // Both calls fall back to left alignment. Their console messages differ in wording and capital
  // letter.
  page.writer().KEKSYMC(0, 0, 0.1f, "x", 0, 1, 3);
  page.writer().KEKSYM(0, 0, 0.1f, "x", 0, 1, -1);
  const auto drawn = page.drawn();
  EXPECT_EQ(drawn[4], "(x) Lend");
  EXPECT_THAT(page.console.lines,
              ElementsAre(" Incorrect justification code     3found in KEKSYMC, zero used",
                          " incorrect justification code    -1found in KEKSYM, zero used"));
}

TEST(Text, ANumberedSymbolIsWrittenAsAnOctalEscape) {
  PlotCapture page;
  // With count -999 the symbol number is shown as its three digits after a backslash. The same
  // number in the first byte of a four-byte word writes the same record.
  page.writer().KEKSYM(0, 0, 0.1f, 245, 0, -999, 0);
  page.writer().KEKSYM(0, 0, 0.1f, std::string_view("\xf5\0\0\0", 4), 0, -999, 0);  // 245 in a word
  const auto drawn = page.drawn();
  ASSERT_EQ(drawn.size(), 13u);
  EXPECT_EQ(drawn[4], "(\\245) Lend");
  EXPECT_EQ(drawn[5], "xydef mover (\\245) show");
  EXPECT_EQ(drawn[10], "(\\245) Lend");
}

// Value, number of decimals, exponential flag, and the expected text.
struct NumberCase {
  float value;
  int ndec;
  int e;
  const char* text;
};

const NumberCase kNumbers[] = {
    {12.96f, -1, 0, "13"},       {12.94f, -1, 0, "12"},
    {12.96f, 0, 0, "13."},       {12.96f, 2, 0, "12.96"},
    {-0.4f, -1, 0, "-0"},        {-0.004f, 2, 0, "0.00"},
    {0.125f, 2, 0, "0.13"},      {1.5e15f, 0, 0, "****************"},
    {1234.5f, 2, 1, "1.23E+03"}, {1234.5f, 0, 1, "1.E+03"},
    {0.125f, 1, 1, "1.3E-01"},   {-9.96f, 1, 1, "-1.0E+01"},
    {0.0f, 3, 1, "0.000E+00"},
};

TEST(Numbers, NumsymCutsFixedFormsAndRoundsHalfAway) {
  format::RecordBuffer console;
  // NUMSYM only returns text, so no plot needs to be opened.
  postscript::PlotWriter writer(console, plot_test::fixed_time);
  for (const NumberCase& c : kNumbers) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(writer.NUMSYM(c.value, c.ndec, c.e), c.text);
  }
}

TEST(Numbers, KeknumPlacesTheNumberText) {
  PlotCapture page;
  page.writer().KEKNUM(3.5f, -0.3f, 0.18f, -0.0125f, 0, 3, 1);
  const auto drawn = page.drawn();
  ASSERT_EQ(drawn.size(), 7u);
  // -0.0125 with three decimals rounds away from zero to -0.013. Centring writes 0.500 Xposjd.
  EXPECT_EQ(drawn[4], "(-0.013) Lend 0.500 Xposjd");
  EXPECT_EQ(drawn[5], "xydef mover (-0.013) show");
}

TEST(Numbers, NumsymRefusesTooManyDecimalsAndNegativeExponentialCounts) {
  format::RecordBuffer console;
  postscript::PlotWriter writer(console, plot_test::fixed_time);
  // Both refusals write a console line and then throw FatalError.
  EXPECT_THROW(writer.NUMSYM(1.0f, 16, 0), core::FatalError);
  EXPECT_THROW(writer.NUMSYM(1.0f, -1, 1), core::FatalError);
  EXPECT_THAT(
      console.lines,
      ElementsAre(" In call to numsym, ndec gt 15 " + std::string(18, ' ') + "16 program abandoned",
                  " in numsym, exponential format specified with ndec=  -1 program "
                  "abandoned"));
}

}  // namespace
