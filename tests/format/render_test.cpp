#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "format/console.h"
#include "format/format.h"

namespace {

using format::render_F;
using format::render_G;
using format::render_I;
using ::testing::ElementsAre;

// Because the tables are constexpr, each layout here must be built at compile time; want is the
// whole record, leading blanks included.
struct FieldCase {
  format::LayoutText layout;
  double value;
  const char* want;
};

// Every case is derived by hand from the rendering rules.
constexpr FieldCase kFieldCases[] = {
    {"(F6.2)", 99.996, "100.00"},
    {"(F5.2)", 99.996, "*****"},
    {"(F5.2)", -0.004, " 0.00"},
    {"(F5.2)", -0.006, "-0.01"},
    {"(F4.3)", 0.5, ".500"},
    {"(F6.3)", 0.5, " 0.500"},
    {"(F5.2)", 0.125, " 0.13"},  // an exact tie rounds away from zero
    {"(F5.2)", -0.125, "-0.13"},
    {"(F5.2)", 2.675, " 2.67"},  // 2.675 is just below the tie in binary
    {"(F5.0)", 24.0, "  24."},
    {"(F5.0)", 100000.0, "*****"},
    {"(F8.3)", -57.8412698, " -57.841"},
    {"(F9.4)", 20.05, "  20.0500"},
    {"(F7.3)", 0.0, "  0.000"},
    {"(F3.1)", -0.5, "-.5"},
    {"(F10.4)", -0.00004, "    0.0000"},
    // Every decimal of the binary value 0.1 = 3602879701896397 / 2^55.
    {"(F60.55)", 0.1, "   0.1000000000000000055511151231257827021181583404541015625"},
    {"(G13.6)", 0.0, "  0.00000    "},
    {"(1P,G13.6)", 0.05, " 5.000000E-02"},
    {"(1P,G13.6)", 80.0, "  80.0000    "},
    {"(G10.3)", 1234.5, " 0.123E+04"},
    {"(G10.3)", 0.099996, " 0.100    "},
    {"(G10.3)", 999.6, " 0.100E+04"},
    {"(1P,G7.1e1)", 0.001, " 1.0e-3"},
    {"(1P,G7.1e1)", 2.5, "  3.   "},
    {"(G12.3)", 1.0e-150, "   0.100-149"},
    {"(G8.3)", 1.0e-150, ".100-149"},
    {"(G7.3)", 1.0e-150, "*******"},
};

TEST(FieldRendering, FollowsTheRulesForEveryDescriptor) {
  for (const FieldCase& c : kFieldCases) {
    // std::to_string shows six decimals, so 1e-150 traces as 0.000000 and only the layout tells
    // such cases apart.
    SCOPED_TRACE(std::string(c.layout.view()) + " of " + std::to_string(c.value));
    EXPECT_EQ(format::record(c.layout, c.value), c.want);
  }
}

// E editing always writes the exponent form: 0.d1...dd with d significant
// digits under scale factor 0; under kP with 0 < k <= d + 1, k digits before
// the point and d - k + 1 after it; under kP with -d < k <= 0, |k| zeros
// after the point and d + k significant digits; the exponent lowered by k.
constexpr FieldCase kExponentCases[] = {
    {"(E12.4)", 9.9996, "  0.1000E+02"},  // rounds up into a new leading digit
    {"(E12.4)", 0.0, "  0.0000E+00"},     // zero too, with exponent 0
    {"(E10.3)", -0.0, " 0.000E+00"},      // and never with a sign
    {"(E12.4)", 5.0, "  0.5000E+01"},     // G would take the fixed form here
    {"(E10.2)", 0.125, "  0.13E+00"},     // an exact tie rounds away from zero
    {"(E10.3)", -0.00123456, "-0.123E-02"},
    {"(E9.3)", -0.00123456, "-.123E-02"},  // no free column for the 0
    {"(E8.3)", -0.00123456, "********"},
    {"(E12.4)", 1.0e-150, "  0.1000-149"},  // three exponent digits, no letter
    {"(E12.4)", 1.7976931348623157e308, "  0.1798+309"},
    {"(E11.3E3)", 12345.0, " 0.123E+005"},
    {"(E10.3E1)", 12345.0, "  0.123E+5"},
    {"(E10.3E1)", 1.0e10, "**********"},  // exponent 11 needs two digits
    {"(E10.3e2)", 0.5, " 0.500e+00"},     // the letter as written
    {"(1PE16.2)", 12.96, "        1.30E+01"},
    {"(1PE10.2)", 0.0, "  0.00E+00"},
    {"(1PE10.2)", -9.996, " -1.00E+01"},
    {"(1PE12.4)", 4.9e-324, "  4.9407-324"},
    {"(2PE12.4)", 1234.5, "  12.345E+02"},
    {"(5PE12.4)", 1234.5, "  12345.E-01"},  // k = d + 1: no digit after the point
    {"(6PE12.4)", 1234.5, "************"},  // k beyond d + 1
    {"(-1PE12.4)", 1234.5, "  0.0123E+05"},
    {"(-4PE12.4)", 1234.5, "************"},  // k = -d leaves no significant digit
};

TEST(FieldRendering, EEditingAlwaysWritesTheExponentFormScaledByKP) {
  for (const FieldCase& c : kExponentCases) {
    // Under kP with k > 0, the exponent drops by k: (2PE12.4) of 1234.5 is 0.12345E+04 shifted to
    // 12.345E+02.
    SCOPED_TRACE(std::string(c.layout.view()) + " of " + std::to_string(c.value));
    EXPECT_EQ(format::record(c.layout, c.value), c.want);
  }
}

// Under kP an F field shows the exact decimal value of the stored binary
// number shifted by k places, rounded once.
constexpr FieldCase kScaledFixedCases[] = {
    {"(-3P,F8.3)", 2558.5, "   2.559"},     // 2.5585 exactly: a tie, away from zero
    {"(-3P,F8.3)", 9999999.5, "********"},  // 9999.9995 rounds to 10000.000
    {"(3P,F8.3)", -5e-07, "   0.000"},      // -0.000499999...: zero, so no sign
    {"(1P,F5.0)", 0.35, "   3."},           // 0.35 is 0.3499999... in binary
    {"(2P,F6.1)", -0.125, " -12.5"},        {"(-2P,F6.2)", 150.0, "  1.50"},
    {"(1P,F6.2,-1P,F6.2)", 1.25, " 12.50"},  // a later kP needs a later item
};

TEST(FieldRendering, ScaledFixedPointShiftsTheExactDecimalValue) {
  for (const FieldCase& c : kScaledFixedCases) {
    // The shift acts on the exact binary value: (1P,F5.0) of 0.35 becomes 3.499999..., which
    // rounds to 3 rather than 4.
    SCOPED_TRACE(std::string(c.layout.view()) + " of " + std::to_string(c.value));
    EXPECT_EQ(format::record(c.layout, c.value), c.want);
  }
  // The scale factor carries over to later fields: 1P gives 12.50 for the first 1.25, then -1P
  // makes the second 0.125, an exact tie that rounds away from zero to 0.13.
  EXPECT_EQ(format::record("(1P,F6.2,-1P,F6.2)", 1.25, 1.25), " 12.50  0.13");
}

TEST(FieldRendering, IntegersPadSignAndOverflow) {
  // The third argument acts as the minimum digit count: 7 padded to 007, while zero with minimum 0
  // prints only blanks.
  EXPECT_EQ(render_I(7, 3, 3), "007");
  EXPECT_EQ(render_I(123, 2, 2), "**");
  EXPECT_EQ(render_I(-42, 5), "  -42");
  EXPECT_EQ(render_I(0, 4, 0), "    ");
  EXPECT_EQ(format::record("(I3.2)", 40), " 40");
  // With m equal to w there is no leading blank, so the number runs straight on from the text: RT
  // then 105.
  EXPECT_EQ(format::record("(A,I3.3)", "RT", 105), "RT105");
  EXPECT_EQ(format::record("(A,I2.2,'_')", "RT", 80), "RT80_");
}

TEST(FieldRendering, NonFiniteValuesNeverPrintAsDigits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Non-finite values are right-justified words; a width of 2 cannot hold NaN, so the field is
  // filled with asterisks.
  EXPECT_EQ(render_F(nan, 8, 3), "     NaN");
  EXPECT_EQ(render_F(-inf, 8, 3), "    -Inf");
  EXPECT_EQ(render_G(inf, 13, 6), "          Inf");
  EXPECT_EQ(render_F(nan, 2, 1), "**");
  EXPECT_EQ(format::record("(I5)", nan), "  NaN");
}

TEST(FieldRendering, SinglePrecisionItemsUseTheirOwnValue) {
  // 0.1f is 0.100000001490116..., so more decimals show its single-precision value.
  EXPECT_EQ(format::record("(F12.10)", 0.1f), "0.1000000015");
  EXPECT_EQ(format::record("(F12.10)", 0.1), "0.1000000000");
}

TEST(Layouts, TextItemsAndPositioning) {
  // A wider field pads the text on the left; a narrower field keeps its leftmost characters.
  EXPECT_EQ(format::record("(A5)", "ab"), "   ab");
  EXPECT_EQ(format::record("(A2)", "abc"), "ab");
  // T10 sets the next column to 10: " ab" fills columns 1 to 3, columns 4 to 9 are blank, and cd
  // lands in columns 10 and 11.
  EXPECT_EQ(format::record("(1X,A,T10,A)", "ab", "cd"), " ab      cd");
  // T moves back and overwrites.
  EXPECT_EQ(format::record("(A,T3,A)", "abcdef", "XY"), "abXYef");
  EXPECT_EQ(format::record("('it''s',1X,A)", "ok"), "it's ok");
}

TEST(Layouts, SlashesMakeEmptyRecords) {
  const format::Item items[] = {std::string_view("TITLE")};
  // Three leading slashes end three empty records, T11 places the title after ten blanks, and the
  // final slash ends one more empty record, five in all.
  auto recs = format::render("(/,/,/,T11,A,/)", items);
  EXPECT_THAT(recs, ElementsAre("", "", "", "          TITLE", ""));
}

TEST(Layouts, ReversionResumesAtTheLastTopLevelGroup) {
  const format::Item items[] = {
      std::string_view("H"), 7, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0};
  // The first pass takes H, 7 and five reals; the five left over restart at the last top-level
  // group on a new record, so the leading slash and the A and I5 are not repeated.
  auto recs = format::render("(/,A,I5,/,(1X,2F5.1,3F6.1))", items);
  EXPECT_THAT(recs, ElementsAre("", "H    7", "   1.0  2.0   3.0   4.0   5.0",
                                "   6.0  7.0   8.0   9.0  10.0"));
}

TEST(Layouts, ReversionWithoutGroupStartsAgainAndStopsAtDataWithoutItems) {
  const format::Item items[] = {std::string_view(" P"), 1.0, 2.0, std::string_view(" %"),
                                std::string_view(" ")};
  // With no group, the whole layout starts again: the second record writes " " through A, then T6
  // and the F fields find no item and the record ends there.
  auto recs = format::render("(A,T6,2F5.1,A)", items);
  EXPECT_THAT(recs, ElementsAre(" P     1.0  2.0 %", " "));
}

TEST(Layouts, NoItemsGiveOneEmptyRecordAndColonStops) {
  // With no items the layout still produces one record, and it is empty.
  auto recs = format::render("(2F10.4,1F12.1)", {});
  EXPECT_THAT(recs, ElementsAre(""));
  const format::Item one[] = {1};
  // Once the items run out, the colon stops the layout before the quoted text; without it the text
  // is still written.
  EXPECT_THAT(format::render("(I2,:,' tail')", one), ElementsAre(" 1"));
  EXPECT_THAT(format::render("(I2,' tail')", one), ElementsAre(" 1 tail"));
}

TEST(Layouts, GroupsRepeatWithTheirCount) {
  EXPECT_EQ(format::record("(A,4(6X,'#',I1))", "x", 1, 2, 3, 4),
            "x      #1      #2      #3      #4");
}

// Each layout is incomplete: no closing parenthesis, an unknown letter, or an unclosed quote.
TEST(Layouts, MalformedLayoutsAreRejected) {
  EXPECT_THROW(format::Layout::parse("(F8"), std::invalid_argument);
  EXPECT_THROW(format::Layout::parse("(Q5)"), std::invalid_argument);
  EXPECT_THROW(format::Layout::parse("('open)"), std::invalid_argument);
}

TEST(FreeFormatOutput, DoublesIntegersAndFloats) {
  EXPECT_EQ(format::render_list(std::vector<format::Item>{1.5}, 80)[0],
            "     1.50000000000000     ");
  EXPECT_EQ(format::render_list(std::vector<format::Item>{0.05}, 80)[0],
            "    0.500000000000000D-001");
  EXPECT_EQ(format::render_list(std::vector<format::Item>{21}, 80)[0], "           21");
  EXPECT_EQ(format::render_list(std::vector<format::Item>{2.5f}, 80)[0], "     2.50000    ");
  // An empty item list still gives one record holding a single blank.
  EXPECT_THAT(format::render_list({}, 80), ElementsAre(" "));
}

TEST(FreeFormatOutput, EightyDoublesMakeTwentySevenRecords) {
  // Each double needs 25 columns after a leading blank, so three fit in 80 (1 + 75 = 76) and a
  // fourth would need 101; 80 items make 26 full records plus one of two items, 1 + 50 = 51
  // columns.
  std::vector<format::Item> items(80, format::Item{1.0});
  auto recs = format::render_list(items, 80);
  ASSERT_EQ(recs.size(), 27u);
  EXPECT_EQ(recs[0].size(), 76u);
  EXPECT_EQ(recs[26].size(), 51u);
}

TEST(FreeFormatOutput, ConsoleAllowsOneMoreColumn) {
  // 1 + 40 + 40 = 81 columns: one record on the console, two in a file.
  std::string forty(40, 'x');
  std::vector<format::Item> items = {std::string_view(forty), std::string_view(forty)};
  // The width argument decides where records break: 81 holds both texts after the leading blank,
  // 80 does not.
  EXPECT_EQ(format::render_list(items, 81).size(), 1u);
  EXPECT_EQ(format::render_list(items, 80).size(), 2u);
}

// ---------------------------------------------------------------- input

TEST(FixedColumnInput, ImpliedDecimalsBlanksAndExponents) {
  // d is the count of implied decimals, used only when the field has no point: "12" with d = 3
  // reads 0.012 and "+25" with d = 1 reads 2.5; blanks inside the field are ignored and a sign
  // alone can start the exponent, as in 1.5-3.
  struct Case {
    const char* field;
    int d;
    double want;
  } cases[] = {{"      12", 3, 0.012}, {"     12.", 3, 12.0}, {"        ", 3, 0.0},
               {"  1 2 . 5", 3, 12.5}, {"1.5E2", 3, 150.0},   {"1.5D-1", 3, 0.15},
               {"1.5-3", 3, 0.0015},   {"-.75", 3, -0.75},    {"+25", 1, 2.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    auto v = format::parse_real_field(c.field, c.d);
    ASSERT_TRUE(v.has_value());
    EXPECT_DOUBLE_EQ(*v, c.want);
  }
  // Letters, a second point, an exponent without digits, a doubled sign and trailing junk all make
  // the field unreadable.
  for (const char* bad : {"abc", "1.2.3", "1e", "--1", "1x"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(format::parse_real_field(bad, 3).has_value());
  }
}

TEST(FixedColumnInput, RecordShorterThanLayoutReadsAsBlanks) {
  double v[5] = {9, 9, 9, 9, 9};
  // An empty record reads as five blank fields, each zero; with two targets only, the read stops
  // after the second field and still succeeds.
  auto st = format::read_fields("(5F8.3)", "", v[0], v[1], v[2], v[3], v[4]);
  EXPECT_TRUE(st.ok());
  for (double x : v) EXPECT_EQ(x, 0.0);
  double a = 0, b = 0;
  EXPECT_TRUE(format::read_fields("(5F8.3)", "  80.000  10.000", a, b).ok());
  EXPECT_EQ(a, 80.0);
  EXPECT_EQ(b, 10.0);
}

TEST(FixedColumnInput, TextThenIntegerAndBadFields) {
  std::string letter;
  int n = 0;
  // A1 takes column 1 and I4 columns 2 to 5, so "  11" reads as 11.
  EXPECT_TRUE(format::read_fields("(A1,I4)", "m  11", letter, n).ok());
  EXPECT_EQ(letter, "m");
  EXPECT_EQ(n, 11);
  double x = 0;
  auto st = format::read_fields("(F8.3)", "  12abc ", x);
  EXPECT_EQ(st.code, format::ReadStatus::Code::BadItem);
  EXPECT_THAT(st.message, ::testing::HasSubstr("columns 1 to 8"));
}

TEST(FreeFormatInput, SeparatorsNullsAndSlash) {
  int n = 0;
  double v = 0;
  // A blank separates values as a comma does, and ".7504" needs no leading digit.
  ASSERT_TRUE(format::read_list("21 .7504", n, v).ok());
  EXPECT_EQ(n, 21);
  EXPECT_DOUBLE_EQ(v, 0.7504);

  int a = 1, b = 2, c = 3;
  // An empty item between two commas is null and leaves its target unchanged.
  ASSERT_TRUE(format::read_list("21,,3", a, b, c).ok());
  EXPECT_EQ(a, 21);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);

  a = 1, b = 2, c = 3;
  // A leading comma makes the first item null, and the slash ends the read, so c keeps 3.
  ASSERT_TRUE(format::read_list(",5 / 7", a, b, c).ok());
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 3);

  double r[4] = {};
  // 2*1.5 repeats the value twice; a tab also separates, and D serves as an exponent letter.
  ASSERT_TRUE(format::read_list("2*1.5 , 1D2\t-3E-1", r[0], r[1], r[2], r[3]).ok());
  EXPECT_THAT(r, ElementsAre(1.5, 1.5, 100.0, -0.3));
}

TEST(FreeFormatInput, WrongKindsAndRunningOutAreReported) {
  int n = 0;
  EXPECT_EQ(format::read_list("21abc", n).code, format::ReadStatus::Code::BadItem);
  EXPECT_EQ(format::read_list("x", n).code, format::ReadStatus::Code::BadItem);
  // A fraction or letters in an integer item make the item bad instead of being cut off.
  EXPECT_EQ(format::read_list("1.5", n).code, format::ReadStatus::Code::BadItem);
  double v = 0;
  // Running out of values ends the record: the status counts the one item read, and v is left as
  // it was.
  auto st = format::read_list("21", n, v);
  EXPECT_EQ(st.code, format::ReadStatus::Code::EndOfRecord);
  EXPECT_EQ(st.items_read, 1);
  EXPECT_EQ(n, 21);
}

TEST(FreeFormatInput, TextItemsQuotedOrNot) {
  std::string a, b;
  // An unquoted text item ends at the next blank; a quoted one may contain blanks, and a doubled
  // quote stands for one quote.
  ASSERT_TRUE(format::read_list("  S rest", a, b).ok());
  EXPECT_EQ(a, "S");
  EXPECT_EQ(b, "rest");
  ASSERT_TRUE(format::read_list("'it''s here' \"q\"", a, b).ok());
  EXPECT_EQ(a, "it's here");
  EXPECT_EQ(b, "q");
}

TEST(FreeFormatInput, FileReadsContinueOverLines) {
  // A list read goes on to later lines and skips the empty one; the second read finds no line left
  // and reports the end of the file.
  std::vector<std::string> lines = {" 1.0 2.0", "", "3.0,4.0", "5.0"};
  std::size_t i = 0;
  format::LineSource source = [&]() -> std::optional<std::string> {
    if (i < lines.size()) return lines[i++];
    return std::nullopt;
  };
  double v[5] = {};
  const format::Target targets[] = {&v[0], &v[1], &v[2], &v[3], &v[4]};
  ASSERT_TRUE(format::read_list_from(source, targets).ok());
  EXPECT_THAT(v, ElementsAre(1.0, 2.0, 3.0, 4.0, 5.0));
  double more = 0;
  const format::Target one[] = {&more};
  EXPECT_EQ(format::read_list_from(source, one).code, format::ReadStatus::Code::EndOfFile);
}

// ---------------------------------------------------------------- sinks

TEST(ConsoleRecords, CarriageControlIsWrittenWhenTheRecordStarts) {
  std::istringstream in("typed\n");
  std::ostringstream out;
  format::Console console(in, out);
  // The first character of each record is control: a blank starts a new line, 0 adds one blank
  // line, + returns to the start of the current line, and & continues on it; the typed answer is
  // not written back to the output.
  console.record(" first");
  console.record("0second");
  console.record("+over");
  console.record("&more");
  console.record("");
  console.record("2x");
  console.record("  prompt: ");
  auto line = console.read_line();
  console.record(" after");
  EXPECT_EQ(line, "typed");
  EXPECT_EQ(out.str(), "\nfirst\n\nsecond\rovermore\n\n\n\nx\n prompt: \nafter");
}

TEST(ConsoleRecords, LinesBreakBeforeThe81stVisibleCharacter) {
  std::istringstream in;
  std::ostringstream out;
  format::Console console(in, out);
  // 80 visible characters fill a line; the 81st b goes onto a new line of its own.
  console.record(" " + std::string(80, 'a'));
  console.record(" " + std::string(81, 'b'));
  EXPECT_EQ(out.str(), "\n" + std::string(80, 'a') + "\n" + std::string(80, 'b') + "\nb");
}

TEST(ConsoleRecords, EndOfInputIsReported) {
  std::istringstream in("last");
  std::ostringstream out;
  format::Console console(in, out);
  // A last line without a line end is still returned, and the read after it reports the end of
  // input as nullopt.
  EXPECT_EQ(console.read_line(), "last");
  EXPECT_EQ(console.read_line(), std::nullopt);
}

}  // namespace
