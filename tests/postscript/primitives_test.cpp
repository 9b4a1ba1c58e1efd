// Pen moves, drawing state, shapes and fills: the records each primitive
// writes, in points with two decimals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "postscript/plot_capture.h"
#include "postscript/plot_writer.h"

namespace {

using plot_test::PlotCapture;
using ::testing::ElementsAre;
using Records = std::vector<std::string>;

// A label, the drawing calls, and the records expected between the page set-up and the trailer.
struct DrawCase {
  const char* what;
  std::function<void(postscript::PlotWriter&)> draw;
  Records records;
};

void expect_records(const std::vector<DrawCase>& cases) {
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new page for each case keeps colour, width and origin from passing from one case to the
    // next.
    PlotCapture page;
    c.draw(page.writer());
    EXPECT_EQ(page.drawn(), c.records);
  }
}

using W = postscript::PlotWriter;

// Inches become points at 72 per inch, so (1, 2) writes 72.00 144.00. Code 3 moves and 2 draws. A
// negative code adds a translate after the move or draw. Any other code, 5 or -999 included,
// draws. MOVET and LINET write bare M and L path steps.
TEST(PenMoves, PenCodesMoveDrawAndShiftTheOrigin) {
  expect_records({
      {"move", [](W& w) { w.PLOT(1, 2, 3); }, {" 72.00 144.00 SM"}},
      {"draw", [](W& w) { w.PLOT(1, 2, 2); }, {" 72.00 144.00 LSM"}},
      {"move, new origin",
       [](W& w) { w.PLOT(1, 2, -3); },
       {" 72.00 144.00 SM", " 72.00 144.00 translate"}},
      {"draw, new origin",
       [](W& w) { w.PLOT(1, 2, -2); },
       {" 72.00 144.00 LSM", " 72.00 144.00 translate"}},
      {"other codes draw", [](W& w) { w.PLOT(1, 2, 5); }, {" 72.00 144.00 LSM"}},
      {"-999 draws and shifts",
       [](W& w) { w.PLOT(1, 2, -999); },
       {" 72.00 144.00 LSM", " 72.00 144.00 translate"}},
      {"negative coordinates", [](W& w) { w.PLOT(-0.3f, -4.3f, 3); }, {" -21.60 -309.60 SM"}},
      {"path moveto", [](W& w) { w.MOVET(0.5f, 0.25f); }, {" 36.00 18.00 M"}},
      {"path lineto", [](W& w) { w.LINET(0.5f, 0.25f); }, {" 36.00 18.00 L"}},
  });
}

// A width below 1e-5, negatives included, becomes Slw0. Other widths are written in inches with
// three decimals, so 0.0004 passes the floor but prints as 0.000. Grey and each colour part are
// clamped to 0..1.
TEST(DrawingState, WidthsGreysAndColoursAreClampedAndRounded) {
  expect_records({
      {"zero width", [](W& w) { w.SETLW(0); }, {"Slw0"}},
      {"width below 1e-5", [](W& w) { w.SETLW(-9e-6f); }, {"Slw0"}},
      {"width in inches", [](W& w) { w.SETLW(0.01f); }, {" 0.010 Slw"}},
      {"thinnest drawable", [](W& w) { w.SETLW(0.0004f); }, {" 0.000 Slw"}},
      {"grey above 1", [](W& w) { w.SETGRY(1.5f); }, {" 1.000 Sg"}},
      {"grey below 0", [](W& w) { w.SETGRY(-0.2f); }, {" 0.000 Sg"}},
      {"red", [](W& w) { w.SETCOLR(1, 0, 0); }, {" 1.000 0.000 0.000 Sc"}},
      {"clamped colour", [](W& w) { w.SETCOLR(2, -1, 0.25f); }, {" 1.000 0.000 0.250 Sc"}},
  });
}

// CIRCLE takes centre x, centre y, radius, then 1 to fill or 0 to stroke. ARROW writes barb, barb,
// tip, tail. Along +y the barbs sit at 1 ± 0.125 inch, which is 63 and 81 points. Shape 2 puts the
// tip at 1 + 0.2165 = 1.2165 inch, which is 87.59 points.
TEST(Shapes, CirclesArrowsAndHeads) {
  expect_records({
      {"filled circle", [](W& w) { w.CIRCLE(1, 0.5f, 0.25f, 1); }, {"Np 72.00 36.00 18.00 C fill"}},
      {"outlined circle",
       [](W& w) { w.CIRCLE(1, 0.5f, 0.25f, 0); },
       {"Np 72.00 36.00 18.00 C stroke"}},
      // Barb ends at (1 - 0.25 cos 30, +-0.125): 72 x 0.7835 = 56.41.
      {"arrow along +x",
       [](W& w) { w.ARROW(0, 0, 1, 0, 0.25f, 30, 0); },
       {" 56.41 9.00 56.41 -9.00 72.00 0.00 0.00 0.00 Ar"}},
      {"arrow along +y",
       [](W& w) { w.ARROW(1, 0, 1, 1, 0.25f, 30, 0); },
       {" 63.00 56.41 81.00 56.41 72.00 72.00 72.00 0.00 Ar"}},
      // Bearing 0 points up: tip at the point, barbs below it.
      {"head up",
       [](W& w) { w.AROHED(1, 1, 0, 0.25f, 30, 0); },
       {" 63.00 56.41 72.00 72.00 81.00 56.41 Ah"}},
      {"head to +x",
       [](W& w) { w.AROHED(1, 1, 90, 0.25f, 30, 0); },
       {" 56.41 81.00 72.00 72.00 56.41 63.00 Ah"}},
      // Shape 1: the point half-way along the head (0.25 cos 30 / 2 = 0.10825).
      {"head centred",
       [](W& w) { w.AROHED(1, 1, 0, 0.25f, 30, 1); },
       {" 63.00 64.21 72.00 79.79 81.00 64.21 Ah"}},
      // Shape 2: the barbs' base at the point, the tip beyond it.
      {"head ahead",
       [](W& w) { w.AROHED(1, 1, 0, 0.25f, 30, 2); },
       {" 63.00 72.00 72.00 87.59 81.00 72.00 Ah"}},
      {"unknown shape as 0",
       [](W& w) { w.AROHED(1, 1, 0, 0.25f, 30, 7); },
       {" 63.00 56.41 72.00 72.00 81.00 56.41 Ah"}},
      {"zero-length arrow points to +x",
       [](W& w) { w.ARROW(1, 1, 1, 1, 0.25f, 30, 0); },
       {" 56.41 81.00 56.41 63.00 72.00 72.00 72.00 72.00 Ar"}},
  });
}

// Only three points are written when the count is 9, so the arrays' length bounds the count. An
// empty polygon still closes and fills.
TEST(Fills, PolygonsAndBarsRestoreTheColour) {
  static const float xs[] = {0, 1, 1};
  static const float ys[] = {0, 0, 2};
  expect_records({
      {"empty polygon", [](W& w) { w.FILRGNC({}, {}, 0); }, {"closepath fill"}},
      {"triangle",
       [](W& w) { w.FILRGNC(xs, ys, 3); },
       {" 0.00 0.00 M", " 72.00 0.00 L", " 72.00 144.00 L", "closepath fill"}},
      {"count beyond the arrays",
       [](W& w) { w.FILRGNC(xs, ys, 9); },
       {" 0.00 0.00 M", " 72.00 0.00 L", " 72.00 144.00 L", "closepath fill"}},
      {"bar above a horizontal base",
       [](W& w) {
         // The colour is set first so the last record shows it restored. On a fresh page the
         // restored colour is black. 7 inches is 504 points and 5.85 inches is 421.2 points. The
         // bar lies above a left-to-right base, left of an upward side (x -36) and right of a
         // downward one (x +36).
         w.SETCOLR(1, 0, 0);
         w.RECTFILC(0, 0, 7, 0, 5.85f, 0.9f, 1.0f, 0.9f);
       },
       {" 1.000 0.000 0.000 Sc", " 0.900 1.000 0.900 Sc", " 0.00 0.00 M", " 504.00 0.00 L",
        " 504.00 421.20 L", " 0.00 421.20 L", "closepath fill", " 1.000 0.000 0.000 Sc"}},
      {"bar left of an upward vertical",
       [](W& w) { w.RECTFILC(0, 0, 0, 1, 0.5f, 0, 0, 1); },
       {" 0.000 0.000 1.000 Sc", " 0.00 0.00 M", " 0.00 72.00 L", " -36.00 72.00 L",
        " -36.00 0.00 L", "closepath fill", " 0.000 0.000 0.000 Sc"}},
      {"bar right of a downward vertical",
       [](W& w) { w.RECTFILC(0, 1, 0, 0, 0.5f, 0, 0, 1); },
       {" 0.000 0.000 1.000 Sc", " 0.00 72.00 M", " 0.00 0.00 L", " 36.00 0.00 L", " 36.00 72.00 L",
        "closepath fill", " 0.000 0.000 0.000 Sc"}},
  });
}

}  // namespace
