// Inputs that once crashed or misbehaved: layouts and numbers no caller of
// the program writes, but that must be refused rather than overflow.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "format/format.h"

namespace {

TEST(HostileLayouts, HugeNegativeOrTooManyDescriptorsAreRefused) {
  for (const char* layout : {
           "(I11111111111111151X)",  // a width past the range of an int
           "(T41,5F-8.3)",           // a negative width
           "(A-5)",
           "(I5.-1)",
           "(G9.3E-2)",
           "(9999F1.0,9999F1.0)",      // more than 10000 descriptors once expanded
           "(40(640(6403T0(0/)),/))",  // groups that would run 160 million times
           "(101(100(I1)))",
       }) {
    SCOPED_TRACE(layout);
    EXPECT_THROW(format::Layout::parse(layout), std::invalid_argument);
  }
}

TEST(HostileLayouts, TheLargestNumbersAndNegativeScalesStillParse) {
  EXPECT_EQ(format::record("(-1P,F6.2)", 12.5), "  1.25");
  EXPECT_NO_THROW(format::Layout::parse("(T9999,9999X,A9999)"));
  EXPECT_NO_THROW(format::Layout::parse("(100(100(I1)))"));
}

TEST(HostileLayouts, AScaleFactorPastTheRangeOfADoubleGivesAsterisks) {
  EXPECT_EQ(format::record("(1000P,F8.2)", 1.0), "********");
  EXPECT_EQ(format::record("(-1000P,F8.2)", 1.0), "    0.00");
}

TEST(HostileNumbers, ValuesBeyondTheRangeOfADoubleAreNotNumbers) {
  for (const char* field : {"1e400", "-1.D309", "5.322606331458+3000000000000"}) {
    SCOPED_TRACE(field);
    EXPECT_FALSE(format::parse_real_field(field, 3).has_value());
    double v = 7;
    EXPECT_EQ(format::read_list(field, v).code, format::ReadStatus::Code::BadItem);
    EXPECT_EQ(v, 7);
  }
  auto tiny = format::parse_real_field("1e-400", 0);
  ASSERT_TRUE(tiny.has_value());
  EXPECT_EQ(*tiny, 0.0);
  auto large = format::parse_real_field("1.7D308", 0);
  ASSERT_TRUE(large.has_value());
  EXPECT_DOUBLE_EQ(*large, 1.7e308);
}

}  // namespace
