/*
 * Tests the mapping from parameter numbers to table indices and the fixed-width console display of
 * the table. A number is a row followed by a column digit. index_of and ParamNo::checked turn
 * numbers into indices. row_header, description, show_settable and show_computed assemble the
 * display from fixed-width pieces, so each test compares exact strings or slices at computed
 * offsets. load_defaults is checked both for what it fills and for what it leaves alone.
 */
#include "params/table_display.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "format/format.h"
#include "params/parameter_table.h"

namespace {

using params::ParameterTable;

// The rows of one display record after its first column: `width` characters
// each (the console shows them one per line).
std::vector<std::string> split_rows(const std::string& rec, std::size_t first, std::size_t width) {
  std::vector<std::string> rows;
  // A tail shorter than `width` becomes a shorter last slice, as with the 79-character last row of
  // the computed block.
  for (std::size_t at = first; at < rec.size(); at += width) rows.push_back(rec.substr(at, width));
  return rows;
}

TEST(ParameterNumbers, LastDigitAboveFourAddressesTheNextRow) {
  struct Case {
    int number;
    int index;
  };
  // The index is 5 × row + column, with the leading digits giving the row: 21 gives 11, and 154
  // gives 15·5 + 4 = 79. A last digit above 4 wraps into the next row, so 17 (row 1, digit 7)
  // gives row 2, column 2, that is 12, the same as 22.
  constexpr Case kCases[] = {{0, 0}, {21, 11}, {42, 22}, {17, 12}, {22, 12}, {154, 79}, {50, 25}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(params::index_of(c.number), c.index);
  }
}

TEST(ParameterNumbers, OnlyRowsZeroToFifteenWithColumnsZeroToFourNameAParameter) {
  struct Case {
    long long number;
    bool names;
  };
  // Only rows 0 to 15 with a last digit 0 to 4 name a parameter, so 5 and 17 are rejected even
  // though index_of maps them. 1 << 40 would be cut to 0 by a narrowing to int, so its rejection
  // shows the whole value is checked.
  constexpr Case kCases[] = {{0, true},    {4, true},   {5, false},   {17, false},
                             {54, true},   {60, true},  {154, true},  {155, false},
                             {160, false}, {-1, false}, {-10, false}, {1LL << 40, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.number);
    const std::optional<params::ParamNo> n = params::ParamNo::checked(c.number);
    ASSERT_EQ(n.has_value(), c.names);
    if (n) {
      EXPECT_EQ(n->index(), params::index_of(static_cast<int>(c.number)));
    }
  }
}

TEST(ParameterTexts, HeadersAndDescriptionsHaveTheirFixedWidths) {
  for (int row = 0; row < params::kRowCount; ++row) {
    SCOPED_TRACE(row);
    // Every header is 40 characters. In the displays its last three are taken by the row number,
    // as row 15's trailing blanks turning into " 15" show.
    EXPECT_EQ(params::row_header(row).size(), 40u);
  }
  EXPECT_EQ(params::row_header(5), "    Reserved for other param's/filenames");
  EXPECT_EQ(params::row_header(15), "  pathR,ComaLow,-Hi,1stLob,Totl'[m,%]   ");
  // Every index maps back to a valid number. Each description is 49 characters: one leading blank,
  // then text.
  for (int i = 0; i < params::kParameterCount; ++i) {
    SCOPED_TRACE(i);
    const std::string_view d =
        params::description(params::ParamNo::checked(params::number_of(i)).value());
    ASSERT_EQ(d.size(), 49u);
    EXPECT_EQ(d.front(), ' ');
    EXPECT_NE(d[1], ' ');
  }
  EXPECT_EQ(params::description(22), " offset of feed along z-axis, m                  ");
  EXPECT_EQ(params::description(72), " central ray prime-focal angle wrt \"-z\"-axis, deg");
  EXPECT_EQ(params::description(111), " c = (f1+f2)/2 = fs/2,     c^2 = a^2+b^2,       m");
}

TEST(Defaults, FillRowsZeroToFourButLeaveParameter42AndTheRest) {
  ParameterTable p;
  p.values().fill(7.0);
  params::load_defaults(p);
  // load_defaults writes indices 0 to 24 except index 22 (parameter 42). That index and every
  // index from 25 on keep the filled 7.
  const double want[25] = {80, 10, 63, 10, 0,  0,   0,   0,    0,  0, 0, 0, 0,
                           0,  0,  20, 24, 24, 2.5, 2.5, 0.06, 12, 7, 2, 1};
  for (int i = 0; i < 25; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p[i], want[i]);
  }
  for (int i = 25; i < params::kParameterCount; ++i) EXPECT_EQ(p[i], 7.0) << i;

  // (100 + 2500)/504 - 63 = 2600/504 - 63 ≈ -57.841. The slice skips the leading blank and four
  // 80-character rows, then 56 characters: the 40-character head and two 8-wide fields, reaching
  // the third value of row 4.
  p.par(42) = (100.0 + 2500.0) / 504.0 - 63.0;  // the aperture plane of the defaults
  format::RecordBuffer out;
  params::show_settable(p, out);
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.lines[1].substr(1 + 4 * 80 + 56, 8), " -57.841");
}

TEST(SettableBlock, HeadingAndRowsFollowTheirFieldsColumnForColumn) {
  ParameterTable p;
  // Each row probes a limit. 999.9999 rounds to 1000.000 and fills its field, leaving no blank
  // before it. -1234.5678 needs nine characters and prints as asterisks. 20.05 keeps four
  // decimals. 100000 overflows its field. The last two values of row 4 print with a trailing
  // point. -0.0004 prints as an unsigned 0.000.
  const double rows[5][5] = {{80, 10, 63, 10, 0},
                             {0.1234, -0.0004, 1.5, -12.3456, 999.9999},
                             {0, 0, 0.05, 0, -1234.5678},
                             {20.05, 100000, 24, 2.5, -2.5},
                             {0.06, 12, -57.8412698, 2, 1}};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) p[5 * r + c] = rows[r][c];
  p.par(50) = 99;  // not part of the block

  format::RecordBuffer out;
  params::show_settable(p, out);
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.lines[0],
            "        SETTABLE parameters             #     #0      #1      #2      #3      #4");
  // The five rows form one record after the heading, starting with a blank, each row 80
  // characters.
  ASSERT_EQ(out.lines[1].front(), ' ');
  EXPECT_THAT(
      split_rows(out.lines[1], 1, 80),
      ::testing::ElementsAre(
          "Cassegrain: D,X_min,f,Xs_max,h2   [m]  0  80.000  10.000  63.000  10.000   0.000",
          "Subreflector: x,y,z,  tx, ty  [m,deg]  1   0.123   0.000   1.500 -12.3461000.000",
          "Feed offsets: x,y,z, Dtx,Dty  [m,deg]  2   0.000   0.000   0.050   0.000********",
          "Ray-tracing: N/R.NxNy,Nu,Nv,maxU,maxV  3  20.0500*****    24.      2.500  -2.500",
          "Wavel,Taper,zAprt,pltD,pivot [m,dB,-]  4   0.060  12.000 -57.841   2.      1."));
}

TEST(ComputedBlock, ReservedRowLeadsAndEachRowHasItsFields) {
  ParameterTable p;
  p.par(50) = -12.5;
  p.par(51) = 3.25;
  p.par(52) = -0.0004;
  p.par(53) = 1234.5678;
  p.par(54) = 12345.6789;
  for (int i = 30; i < params::kParameterCount; ++i) p[i] = 1.23456;
  p.par(0) = 5;  // not part of the block

  format::RecordBuffer out;
  params::show_computed(p, out);
  ASSERT_EQ(out.lines.size(), 1u);
  const std::string& rec = out.lines[0];
  // The record is an 81-character heading that carries parameters 50 to 54 in 8-wide fields, where
  // 12345.6789 overflows to asterisks. Rows 6 to 15 follow, 80 characters each except the last at
  // 79, whose final field is one character narrower.
  ASSERT_EQ(rec.size(), 81u + 9 * 80 + 79);
  EXPECT_EQ(rec.substr(0, 81),
            "        COMPUTED param's  & x,z_piv,du,v,N-12.500   3.250   0.000"
            "1234.568********");
  const std::string f4 = "  1.2346";
  const std::string f3 = "   1.235";
  // Fields in the rows use four decimals (f4) or three (f3), and which one is fixed per field.
  EXPECT_THAT(split_rows(rec, 81, 80),
              ::testing::ElementsAre(
                  "Main dish: f/D,f/Dp, D2, G,coordG [m]  6" + f4 + f4 + f3 + f3 + f3,
                  " angles: t_V,t_H, t_0, t_1, t_2 [deg]  7" + f3 + f3 + f3 + f3 + f3,
                  "Subreflector: Dc,Dm,Ds2,Gs,Xs_min [m]  8" + f4 + f4 + f4 + f4 + f4,
                  " feed angles: t_VH,t_c,_0,_1,_2 [deg]  9" + f4 + f4 + f4 + f4 + f4,
                  "Cassegrain: f1, f2, fs, F,   M  [m,-] 10" + f4 + f4 + f4 + f3 + f4,
                  "Hyperbola: a,c,b,e,  FSAmpRatio [m,-] 11" + f4 + f4 + f4 + f4 + f4,
                  "Beam: t_u,t_v,     HPBW_u,_v,_0 [deg] 12" + f4 + f4 + f4 + f4 + f4,
                  "  Squint, phi_X,Y, apert_X,Y  [deg,m] 13" + f4 + f4 + f4 + f4 + f4,
                  "Loss: Aberr,Spill,A&S,IllDec,Totl [%] 14" + f4 + f4 + f4 + f4 + f4,
                  "  pathR,ComaLow,-Hi,1stLob,Totl'[m,%] 15" + f4 + f4 + f4 + f4 + "  1.235"));
}

}  // namespace
