// Drawing beyond the reach of the coordinate fields: what is drawn is cut at
// the reach, so that every number keeps its blank and its digits and the page
// stays valid PostScript, however far the caller's coordinates go.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "postscript/plot_capture.h"
#include "postscript/plot_writer.h"
#include "postscript/rendered_page.h"

namespace {

using plot_test::PlotCapture;
using Records = std::vector<std::string>;
using W = postscript::PlotWriter;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kFar = 1e6f;  // inches

TEST(PageReach, PenLinesAreCutWhereTheyLeaveTheReach) {
  struct Case {
    const char* what;
    std::function<void(W&)> draw;
    Records records;
  };
  const Case cases[] = {
      {"out to the right",
       [](W& w) { w.PLOT(1, 1, 3), w.PLOT(100, 1, 2); },
       {" 72.00 72.00 SM", " 999.00 72.00 LSM"}},
      {"in from below",
       [](W& w) { w.PLOT(1, -100, 3), w.PLOT(1, 1, 2); },
       {" 72.00 -999.00 SM", " 72.00 -999.00 SM", " 72.00 72.00 LSM"}},
      {"across, both ends beyond",
       [](W& w) { w.PLOT(-100, 0, 3), w.PLOT(100, 0, 2); },
       {" -999.00 0.00 SM", " -999.00 0.00 SM", " 999.00 0.00 LSM"}},
      {"wholly beyond",
       [](W& w) { w.PLOT(100, 100, 3), w.PLOT(200, 100, 2); },
       {" 999.00 999.00 SM"}},
      {"not a number",
       [](W& w) { w.PLOT(1, 1, 3), w.PLOT(kNaN, 1, 2), w.PLOT(2, 1, 2); },
       {" 72.00 72.00 SM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlotCapture page;
    c.draw(page.writer());
    EXPECT_EQ(page.drawn(), c.records);
  }
}

// Every primitive far away, partly in reach or not at all: no record holds
// asterisks or two numbers run together, and Ghostscript paints the page.
TEST(PageReach, ShapesAndTextsFarAwayLeaveAValidPage) {
  PlotCapture page;
  W& w = page.writer();
  w.CIRCLE(kFar, 0, 1, 1);         // wholly beyond
  w.CIRCLE(kFar, 2, kFar - 5, 0);  // its arc passes through the page
  w.CIRCLE(20, 5, 17, 1);          // centre in reach, radius beyond
  w.ARROW(1, 1, kFar, -kFar, 0.2f, 20, 0);
  w.ARROW(kFar, 1, kFar + 1, 1, 0.2f, 20, 1);
  w.AROHED(-kFar, 1, 0, 0.1f, 18, 0);
  w.AROHED(3, kNaN, 0, 0.1f, 18, 0);
  const float xs[] = {1, kFar, 1};
  const float ys[] = {1, 2, 3};
  w.FILRGNC(xs, ys, 3);
  w.RECTFILC(-kFar, 1, kFar, 1, 0.5f, 0, 0, 1);
  w.KEKSYMC(kFar, 1, 0.2f, "gone", 0, 4, 0);
  w.KEKNUM(1, 2, 0.2f, kFar * kFar, 0, 3, 1);
  w.MOVET(kFar, kNaN);
  w.LINET(-kFar, 1);
  w.PLOT(kFar, 3, -3);
  w.PLOT(0, 0, 2);
  const Records drawn = page.drawn();

  const std::regex run_together(R"([0-9.]-[0-9.])");
  for (const std::string& rec : drawn) {
    SCOPED_TRACE(rec);
    const std::string outside_strings = std::regex_replace(rec, std::regex(R"(\(.*\))"), "()");
    EXPECT_EQ(outside_strings.find('*'), std::string::npos);
    EXPECT_FALSE(std::regex_search(outside_strings, run_together));
    EXPECT_EQ(outside_strings.find("nan"), std::string::npos);
  }
  EXPECT_THAT(drawn, ::testing::Not(::testing::Contains(::testing::HasSubstr("gone"))));

  if (!plot_test::ghostscript_installed()) GTEST_SKIP() << "gs not installed";
  const auto [status, output] = plot_test::render(page.path(), page.dir().file("page.ppm"));
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output.find("Error"), std::string::npos) << output;
}

}  // namespace
