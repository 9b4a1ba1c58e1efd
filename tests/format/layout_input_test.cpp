// Reading records under a layout: integer fields, reads over several records
// through a line source, and single-precision targets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "format/format.h"

namespace {

using Code = format::ReadStatus::Code;
using ::testing::ElementsAre;

// The records of a small file, handed out one by one.
class Lines {
 public:
  explicit Lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  format::LineSource source() {
    return [this]() -> std::optional<std::string> {
      if (next_ < lines_.size()) return lines_[next_++];
      return std::nullopt;
    };
  }
  std::size_t taken() const { return next_; }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// ---------------------------------------------------------------- integers

TEST(IntegerFields, ReadSignAndDigitsOnlyOverTheWholeRangeOfAnInt) {
  struct Case {
    const char* field;
    std::optional<int> want;  // nullopt: an input error
  };
  const Case cases[] = {
      {" -2147483648", -2147483648},  // the range is not symmetric
      {"  2147483647", 2147483647},
      {"  2147483648", std::nullopt},
      {" -2147483649", std::nullopt},
      {"         1.5", std::nullopt},  // never read as 1
      {"          1.", std::nullopt},
      {"         1E2", std::nullopt},
      {"         1+2", std::nullopt},  // a bare signed exponent is no integer either
      {"           -", std::nullopt},
      {"  +1  2     ", 12},  // blanks inside the field are ignored
      {"            ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    int n = 77;
    const format::ReadStatus st = format::read_fields("(I12)", c.field, n);
    if (c.want) {
      EXPECT_TRUE(st.ok()) << st.message;
      EXPECT_EQ(n, *c.want);
    } else {
      EXPECT_EQ(st.code, Code::BadItem);
      EXPECT_EQ(n, 77);
    }
  }
}

TEST(IntegerFields, AFractionIsRefusedWhateverTheTarget) {
  double x = 5;
  const format::ReadStatus st = format::read_fields("(I5)", "  1.5", x);
  EXPECT_EQ(st.code, Code::BadItem);
  EXPECT_THAT(st.message, ::testing::HasSubstr("an integer was expected in columns 1 to 5"));
  EXPECT_EQ(x, 5);
  ASSERT_TRUE(format::read_fields("(I5)", "  -15", x).ok());
  EXPECT_EQ(x, -15.0);
}

// ---------------------------------------------------------------- records

TEST(LayoutReads, SlashesAndReversionMoveOnToFurtherRecords) {
  struct Case {
    const char* layout;
    std::vector<std::string> lines;
    std::vector<double> want;
    std::size_t records;  // records the read takes
  };
  const Case cases[] = {
      {"(F8.3,/,F8.3)", {"   1.500", "   2.250", "   9.000"}, {1.5, 2.25}, 2},
      {"(2F8.3)", {"   1.000   2.000", "   3.000   4.000", "   9.000"}, {1, 2, 3, 4}, 2},
      // Reversion starts at the last group: 7 is read once, one value a record.
      {"(F3.0,(F8.3))", {"  7   1.500", "   2.500", "   3.500"}, {7, 1.5, 2.5, 3.5}, 3},
      // A slash before the field skips a record each time round.
      {"(/,F8.3)", {"skipped", "   1.000", "skipped", "   2.000", "   9.000"}, {1, 2}, 4},
      // After the last item the read goes on through the slash, not past the colon.
      {"(F8.3,/)", {"   1.000", "passed", "   9.000"}, {1}, 2},
      {"(F8.3,:,/)", {"   1.000", "   9.000"}, {1}, 1},
      // Short records read as blanks.
      {"(F8.3,/,2F8.3)", {"   1.000", ""}, {1, 0, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    Lines file(c.lines);
    std::vector<double> got(c.want.size(), -1.0);
    std::vector<format::Target> targets;
    for (double& v : got) targets.emplace_back(&v);
    const format::ReadStatus st =
        format::read_fields_from_into(format::Layout::parse(c.layout), file.source(), targets);
    EXPECT_TRUE(st.ok()) << st.message;
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(file.taken(), c.records);
  }
}

TEST(LayoutReads, ConsecutiveReadsContinueWithTheNextRecord) {
  Lines file({"   1.000   2.000", "   3.000", "  12"});
  const format::LineSource source = file.source();
  double a = 0, b = 0, c = 0;
  int n = 0;
  ASSERT_TRUE(format::read_fields_from("(2F8.3)", source, a, b).ok());
  ASSERT_TRUE(format::read_fields_from("(2F8.3)", source, c).ok());
  ASSERT_TRUE(format::read_fields_from("(I4)", source, n).ok());
  EXPECT_EQ(a, 1.0);
  EXPECT_EQ(b, 2.0);
  EXPECT_EQ(c, 3.0);
  EXPECT_EQ(n, 12);
}

TEST(LayoutReads, RunningOutOfRecordsIsTheEndOfTheFileOrOfTheBuffer) {
  Lines file({"   1.000   2.000"});
  double v[3] = {0, 0, -1};
  const format::ReadStatus st =
      format::read_fields_from("(2F8.3)", file.source(), v[0], v[1], v[2]);
  EXPECT_EQ(st.code, Code::EndOfFile);
  EXPECT_EQ(st.items_read, 2);
  EXPECT_THAT(v, ElementsAre(1.0, 2.0, -1.0));

  // A text buffer is one record only.
  double a = 0, b = -1;
  const format::ReadStatus buffer = format::read_fields("(F8.3,/,F8.3)", "   1.000", a, b);
  EXPECT_EQ(buffer.code, Code::EndOfRecord);
  EXPECT_EQ(buffer.items_read, 1);
  EXPECT_EQ(a, 1.0);
  EXPECT_EQ(b, -1.0);
  EXPECT_TRUE(format::read_fields("(F8.3,/)", "   1.000", a).ok());
}

TEST(LayoutReads, ALayoutWithoutFieldsIsRefusedRatherThanReadForever) {
  Lines file({"x", "x", "x"});
  double v = 0;
  EXPECT_EQ(format::read_fields_from("(1X)", file.source(), v).code, Code::BadItem);
}

// ---------------------------------------------------------------- single precision

TEST(SinglePrecisionTargets, AreRoundedOnceFromTheDecimalText) {
  // 1 + 2^-24 is the midpoint between the floats 1 and 1 + 2^-23. This text
  // lies just above it, by less than half a double step: rounded to double
  // first it becomes the midpoint, which then rounds to even, to 1.
  const char* kAboveMidpoint = "1.00000005960464477539062500001";
  constexpr float kUp = 1.00000011920928955078125f;  // 1 + 2^-23
  float f = 0;
  ASSERT_TRUE(format::read_list(kAboveMidpoint, f).ok());
  EXPECT_EQ(f, kUp);
  f = 0;
  ASSERT_TRUE(format::read_fields("(F40.0)", kAboveMidpoint, f).ok());
  EXPECT_EQ(f, kUp);
  ASSERT_TRUE(format::read_fields("(F8.3)", "      12", f).ok());  // implied decimals
  EXPECT_EQ(f, 0.012f);
  ASSERT_TRUE(format::read_fields("(I4)", " -12", f).ok());
  EXPECT_EQ(f, -12.0f);
}

TEST(SinglePrecisionTargets, RefuseValuesBeyondTheirRange) {
  float f = 7;
  EXPECT_EQ(format::read_list("1E39", f).code, Code::BadItem);
  EXPECT_EQ(format::read_fields("(E8.1)", " 1.0E39", f).code, Code::BadItem);
  EXPECT_EQ(f, 7);
  double d = 0;
  EXPECT_TRUE(format::read_fields("(E8.1)", " 1.0E39", d).ok());
  EXPECT_EQ(d, 1e39);
}

}  // namespace
