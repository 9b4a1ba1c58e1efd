// The KURVEX PostScript plot writer: a pen-plotter style library that writes
// one PostScript page. The caller moves a pen in inches, sets line width, grey
// level, colour and font, and places text, numbers, arrows, circles and filled
// shapes; every call appends records to the plot file through the line writer
// FILLER. All of the writer's state lives in one PlotWriter object.
//
// Calling order: NEWDEV (optional), PSINIT, any primitives, PLOTND.
//
// Decisions of our own:
// - The page is written to a temporary file beside the plot file, and PLOTND
//   puts it in place of an existing file of that name only when every record
//   and the close have succeeded (format::OutputFile). An unfinished page
//   never replaces the old file.
// - PSINIT never ends the program: a plot file that cannot be created comes
//   back as a format::FileStatus, the writer stays closed, and every
//   primitive called while no plot file is open writes nothing. PLOTND
//   returns the status of the whole page.
// - The plot file's records end with CR LF, as every file record does.
// - Nothing reaches the file that its fields cannot hold: what is drawn is
//   clipped to the reach of the coordinate fields (page_reach.h), and a text
//   placed beyond it is left out. Within the reach every record is the one
//   described above.
//   MOVET and LINET, which only build a path, bring a point beyond the reach
//   to its edge; the shapes clip their outlines.
// - NUMSYM's two refusals (more than 15 decimals, exponential notation with a
//   negative count) write their console record and throw core::FatalError.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/numeric.h"
#include "format/console.h"
#include "format/format.h"
#include "format/output_file.h"
#include "postscript/page_reach.h"

namespace postscript {

// Position of the last non-blank character among the first `length`
// characters of `text` (counted from 1), or 0 if there is none or `length` is
// not positive.
int LENSTR(std::string_view text, int length);

// The characters of `text` that are not blanks, in order.
std::string BLKSTP(std::string_view text);

// Local date and time for the %%CreationDate header record.
using Clock = std::function<std::tm()>;
std::tm local_time_now();

class PlotWriter {
 public:
  using Stored = core::Stored;

  static constexpr int kLineLength = 132;    // characters of the line buffer
  static constexpr int kNameLength = 80;     // characters of the file name in the title
  static constexpr int kTextLength = 80;     // characters of one placed text
  static constexpr int kNameSet = 999;       // name-set flag: NEWDEV gave a name not yet used
  static constexpr int kNameInUse = 1;       // name-set flag: the name is in use
  static constexpr int kSymbolCount = -999;  // KEKSYM count that selects a numbered symbol

  // `console` receives the writer's console records (bad font number, bad
  // justification, NUMSYM's refusals); `clock` gives the creation date.
  explicit PlotWriter(format::RecordSink& console, Clock clock = local_time_now);
  PlotWriter(const PlotWriter&) = delete;
  PlotWriter& operator=(const PlotWriter&) = delete;

  // ---- the plot file, prolog and page
  void NEWDEV(std::string_view name, int n);
  // Opens the plot file (a temporary file until PLOTND) and writes header,
  // prolog and page set-up; orientation 0 gives a landscape page, anything
  // else portrait. A plot still open is abandoned first: its file stays as
  // it was.
  [[nodiscard]] format::FileStatus PSINIT(int orientation);
  void FACTOR(Stored factor);
  // Writes the trailer and puts the page in place; the status of the whole
  // page (for a page that never opened, the reason it did not).
  format::FileStatus PLOTND();
  // The line writer: writes the line buffer as one record, folding runs of
  // blanks outside PostScript strings to one blank.
  void FILLER();
  // The line buffer that FILLER writes.
  std::string& line() { return line_; }

  // ---- pen moves and drawing state (coordinates in inches)
  void PLOT(Stored x, Stored y, int pen);
  void MOVET(Stored x, Stored y);
  void LINET(Stored x, Stored y);
  void SETLW(Stored width);
  void SETGRY(Stored grey);
  void SETCOLR(Stored red, Stored green, Stored blue);

  // ---- text and numbers
  void SETFNT(int font);
  // Places |n| characters of `text` (blank-padded, at most 80), or with
  // n = -999 the numbered symbol whose code is the text's first four
  // characters taken as one word in storage order.
  void KEKSYM(Stored x, Stored y, Stored h, std::string_view text, Stored angle, int n, int j);
  // Places the numbered symbol `code` (the count is always taken as -999).
  void KEKSYM(Stored x, Stored y, Stored h, int code, Stored angle, int n, int j);
  void KEKSYMC(Stored x, Stored y, Stored h, std::string_view text, Stored angle, int n, int j);
  void KEKNUM(Stored x, Stored y, Stored h, Stored value, Stored angle, int ndec, int j);
  void KEKFLT(Stored x, Stored y, Stored h, Stored value, Stored angle, int ndec, int j);
  // The text of a number: e = 0 fixed notation, otherwise exponential; its
  // length is n.
  std::string NUMSYM(Stored value, int ndec, int e);

  // ---- shapes and fills
  void CIRCLE(Stored x, Stored y, Stored r, int fill);
  void ARROW(Stored x1, Stored y1, Stored x2, Stored y2, Stored length, Stored half_angle, int k);
  void AROHED(Stored x, Stored y, Stored bearing, Stored length, Stored half_angle, int k);
  void FILRGNC(std::span<const Stored> x, std::span<const Stored> y, int n);
  void RECTFILC(Stored x1, Stored y1, Stored x2, Stored y2, Stored w, Stored red, Stored green,
                Stored blue);

  // ---- state, for callers and tests
  const std::string& file_name() const { return file_name_; }
  bool is_open() const { return file_.has_value(); }
  int font_size() const { return font_size_; }
  Stored scale_factor() const { return scale_factor_; }

 private:
  struct Colour {
    Stored r = 0, g = 0, b = 0;
  };
  struct HeadPoints {
    Stored x1, y1, x2, y2, x3, y3;  // tip, right barb end, left barb end
  };

  void write_record(std::string_view text);  // composes the line buffer and writes it
  // One record of a point within the reach and a PostScript operator.
  void write_point(PagePoint p, std::string_view op);
  // The part of a segment within the reach, as a pen move (when its start is
  // cut, or when `move_first`) and a draw.
  void draw_segment(PagePoint from, PagePoint to, bool move_first);
  // The part of a polygon within the reach as a path of M and L records,
  // then `ending` ("closepath fill", ...); nothing when none of it is.
  void draw_polygon(const std::vector<PagePoint>& corners, std::string_view ending);
  void write_header();
  void write_prolog();
  void write_trailer();
  void place_text(Stored x, Stored y, Stored h, const std::string& text, Stored angle, int j,
                  format::LayoutText bad_justification);
  HeadPoints head_points(Stored x, Stored y, Stored bearing, Stored length, Stored half_angle,
                         int k) const;
  bool head_within_reach(const HeadPoints& h) const;
  // A head beyond the reach, as two clipped strokes.
  void draw_head(const HeadPoints& h);

  format::RecordSink& console_;
  Clock clock_;
  std::optional<format::FileWriter> file_;
  format::FileStatus status_;  // of the last page, once ended or refused

  std::string file_name_ = "kurvex.ps";
  int name_set_ = 0;
  std::string line_;
  Stored points_per_inch_ = 72.0f;
  Stored scale_factor_ = 1.0f;
  int page_count_ = 1;
  int font_size_ = 12;
  Stored width_ratio_ = 0.6f;
  Colour colour_;
  PagePoint pen_;  // where the caller's pen is, in points (it may lie beyond the reach)
};

}  // namespace postscript
