// A real PostScript interpreter accepts the page the writer produces and
// paints what was asked for. Skipped when Ghostscript is not installed.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "postscript/plot_capture.h"
#include "postscript/plot_writer.h"
#include "postscript/rendered_page.h"

namespace {

constexpr int kColourSlack = 3;  // anti-aliasing and colour rounding of the device

using plot_test::Image;
using plot_test::kDotsPerInch;
using plot_test::read_ppm;
using plot_test::render;

// A page with nearly every primitive; the origin is 0.5 in right and 0.25 in
// up from the corner.
void draw_page(postscript::PlotWriter& w) {
  w.RECTFILC(1, 1, 3, 1, 1, 0.2f, 0.6f, 1.0f);  // page x 1.5..3.5, y 1.25..2.25
  w.SETCOLR(1, 0, 0);
  w.CIRCLE(5, 1.5f, 0.4f, 1);  // page centre (5.5, 1.75)
  w.CIRCLE(5, 3, 0.3f, 0);
  w.SETCOLR(0, 0, 0);
  w.SETLW(0.01f);
  w.PLOT(1, 3, 3);
  w.PLOT(3, 3, 2);
  w.PLOT(3, 4, 2);
  w.FACTOR(0.5f);
  w.PLOT(2, 8, 3);
  w.PLOT(4, 8, 2);
  w.FACTOR(1.0f);
  w.SETGRY(0.5f);
  w.PLOT(1, 4.5f, 3);
  w.PLOT(3, 4.5f, 2);
  w.SETLW(0);
  w.SETGRY(0);
  w.SETFNT(30);
  w.KEKSYMC(1, 5, 0.2f, "Title (with) \\ escapes", 0, 22, 0);
  w.KEKSYMC(999, 999, 0.15f, " and more", 0, 9, 1);
  w.KEKNUM(4.5f, 5, 0.15f, 12.96f, 90, 2, 1);
  w.SETFNT(29);
  w.KEKSYM(6, 5, 0.15f, 245, 30, -999, 2);
  w.SETFNT(20);
  w.KEKSYM(6, 5.5f, 0.1f, "numbered", 0, 8, 7);
  w.ARROW(1, 6, 3, 7, 0.2f, 20, 0);
  w.AROHED(5, 6, 45, 0.2f, 18, 1);
  w.SETCOLR(0, 0.8f, 0);
  const float xs[] = {4, 5, 4.5f};
  const float ys[] = {7, 7, 7.8f};
  w.FILRGNC(xs, ys, 3);
  w.SETCOLR(0, 0, 0);
  // The word-wrapping procedures: 12 point lines 14 points apart between
  // 36 and 250 points, starting 700 points up (page y 718 points).
  w.line() = "12 14 36 250 700 parms";
  w.FILLER();
  w.line() =
      "(the quick brown fox jumps over the lazy dog and keeps on running far away) "
      "Lwidth {Showline} TurnLineFL";
  w.FILLER();
  w.PLOT(6, 8, -3);
  w.PLOT(0.5f, 0.5f, 3);
  w.PLOT(1, 1, -2);
  w.PLOT(0.2f, 0, 2);
}

TEST(Ghostscript, RendersAPageOfEveryPrimitiveWithoutError) {
  if (std::system("command -v gs >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs not installed";
  plot_test::PlotCapture page;
  draw_page(page.writer());
  page.writer().PLOTND();
  const std::string image = page.dir().file("page.ppm");
  const auto [status, output] = render(page.path(), image);
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output.find("Error"), std::string::npos) << output;

  const Image img = read_ppm(image);
  ASSERT_EQ(img.width, 306);
  ASSERT_EQ(img.height, 396);
  const auto near = [](std::array<int, 3> got, std::array<int, 3> want) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(got[static_cast<std::size_t>(c)] - want[static_cast<std::size_t>(c)]) >
          kColourSlack) {
        return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(near(img.at(2.5, 1.75), {51, 153, 255}));  // the bar
  EXPECT_TRUE(near(img.at(1.6, 2.15), {51, 153, 255}));
  EXPECT_TRUE(near(img.at(5.5, 1.75), {255, 0, 0}));      // the filled dot
  EXPECT_TRUE(near(img.at(4.0, 1.75), {255, 255, 255}));  // nothing between them
  EXPECT_TRUE(near(img.at(1.2, 1.75), {255, 255, 255}));  // left of the bar

  // The wrapped text paints several lines from page y 718 points down.
  int inked_rows = 0;
  for (double y = 10.15; y > 9.3; y -= 1.0 / kDotsPerInch) {
    bool inked = false;
    for (double x = 1.0; x < 4.0; x += 1.0 / kDotsPerInch) inked |= img.at(x, y)[0] < 128;
    inked_rows += inked ? 1 : 0;
  }
  EXPECT_GE(inked_rows, 6);
}

}  // namespace
