// The plot file, the line writer and the pen moves and drawing state.
#include "postscript/plot_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <utility>

namespace postscript {

namespace {

// Clamps a grey level or colour component to [0, 1]; a NaN becomes 0.
float unit_interval(float v) {
  // A NaN fails both comparisons and so falls through to 0; for example 1.3 gives 1 and -0.2 gives
  // 0.
  if (v > 1.0f) return 1.0f;
  return v >= 0.0f ? v : 0.0f;
}

}  // namespace

// Counts up to the last non-blank among the first `length` characters: "ab  " with length 4 gives
// 2. All blanks, empty text or a length of 0 or less give 0.
int LENSTR(std::string_view text, int length) {
  if (length <= 0) return 0;
  const auto n = std::min(text.size(), static_cast<std::size_t>(length));
  const auto last = text.substr(0, n).find_last_not_of(' ');
  return last == std::string_view::npos ? 0 : static_cast<int>(last) + 1;
}

// Removes every blank, inner ones too; the trailer uses it to strip the I6 padding from the page
// count.
std::string BLKSTP(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

std::tm local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

PlotWriter::PlotWriter(format::RecordSink& console, Clock clock)
    : console_(console), clock_(std::move(clock)) {
  // Until PSINIT opens a file, status_ reports failure, so PLOTND before any page returns a failed
  // status.
  status_ = {file_name_, EBADF};  // no page yet
}

// ---------------------------------------------------------------- the file

void PlotWriter::NEWDEV(std::string_view name, int /*n*/) {
  // The name is kept whole, however long the path from the command line.
  file_name_ = std::string(
      name.substr(0, static_cast<std::size_t>(LENSTR(name, static_cast<int>(name.size())))));
  // PSINIT turns kNameSet into kNameInUse; when NEWDEV was never called, name_set_ is 0 and PSINIT
  // uses its default name.
  name_set_ = kNameSet;
}

format::FileStatus PlotWriter::PSINIT(int orientation) {
  file_.reset();  // an unfinished page is abandoned
  page_count_ = 1;
  points_per_inch_ = 72.0f;
  if (name_set_ == 0) file_name_ = "kurvex.ps";
  if (name_set_ == 0 || name_set_ == kNameSet) name_set_ = kNameInUse;

  file_.emplace(file_name_);
  // On failure the file is closed and dropped, so FILLER writes nothing afterwards and every later
  // primitive leaves no trace; status_ keeps the system's reason.
  if (file_->failed()) {
    status_ = file_->close();
    file_.reset();
    return status_;
  }
  status_ = {file_name_, 0};

  write_header();
  write_prolog();

  // Initial drawing state.
  font_size_ = 12;
  width_ratio_ = 0.6f;
  SETFNT(20);
  // Resetting the factor first makes FACTOR undo a scale of 1 rather than a factor left over from
  // an earlier page.
  scale_factor_ = 1.0f;
  FACTOR(1.0f);
  SETLW(0.0f);
  SETGRY(0.0f);
  SETCOLR(0.0f, 0.0f, 0.0f);

  // Page orientation and the origin a little in from the corner.
  if (orientation == 0) write_record("90 rotate 0 -8.5 inch translate");
  PLOT(0.25f, 0.25f, -3);
  if (orientation == 0) {
    PLOT(0.0f, 0.25f, -3);
  } else {
    PLOT(0.25f, 0.0f, -3);
  }
  return status_;
}

// Writes the inverse of the current scale before the new one so scales never compound: going from
// 2 to 1 writes "0.500 0.500 scale" and then "1.000 1.000 scale".
void PlotWriter::FACTOR(Stored factor) {
  const Stored undo = 1.0f / scale_factor_;
  write_record(format::record("(2F7.3,' scale')", undo, undo));
  scale_factor_ = factor;
  write_record(format::record("(2F7.3,' scale')", factor, factor));
}

format::FileStatus PlotWriter::PLOTND() {
  PLOT(0.0f, 0.0f, 999);
  return status_;
}

void PlotWriter::write_trailer() {
  write_record("stroke showpage");
  write_record("%%Trailer");
  write_record("%%Pages: " + BLKSTP(format::record("(I6)", page_count_)));
  write_record("%%EOF");
  // Trailer records for an unopened file are dropped by FILLER, and status_ keeps its failure.
  if (!file_) return;
  status_ = file_->close();
  file_.reset();
}

void PlotWriter::write_record(std::string_view text) {
  // FILLER works on line_, so the record must be stored there first.
  line_.assign(text);
  FILLER();
}

// Within the first kLineLength characters, runs of blanks outside parenthesised strings collapse
// to one, and characters outside 32..127 are dropped. A parenthesis after a backslash does not
// change the depth: "a   b (x  y)" becomes "a b (x  y)".
void PlotWriter::FILLER() {
  const int n = LENSTR(line_, kLineLength);
  std::string out;
  out.reserve(static_cast<std::size_t>(n));
  int depth = 0;  // parenthesis depth: inside a PostScript string when positive
  bool last_blank = false;
  char last = '\0';  // the last processed character; none yet
  for (int i = 0; i < n; ++i) {
    const char c = line_[static_cast<std::size_t>(i)];
    if (c == ' ' && last_blank && depth == 0) continue;
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code <= 127) out += c;
    last_blank = c == ' ';
    if (last != '\\') {
      if (c == '(') ++depth;
      if (c == ')') --depth;
    }
    last = c;
  }
  if (file_) file_->record(out);
}

// ---------------------------------------------------------------- pen moves

void PlotWriter::PLOT(Stored x, Stored y, int pen) {
  if (pen == 999) {
    write_trailer();
    return;
  }
  // Inches become points at 72 per inch, so 0.25 becomes 18.
  const Stored px = points_per_inch_ * x;
  const Stored py = points_per_inch_ * y;
  const PagePoint to{px, py};
  const PagePoint from = pen_;
  pen_ = to;
  // A pen code of ±3 only moves, and a target beyond the reach is clamped. Any other code draws
  // from the previous pen position, and the segment is clipped when either end lies outside.
  if (std::abs(pen) == 3) {
    if (within_reach(to)) {
      write_record(format::record("(2F8.2,' SM')", px, py));
    } else {
      write_point({into_reach(to.x), into_reach(to.y)}, "SM");
    }
  } else if (within_reach(from) && within_reach(to)) {
    write_record(format::record("(2F8.2,' LSM')", px, py));
  } else {
    draw_segment(from, to, false);
  }
  // A negative code also moves the origin to the new point. When that point is beyond the reach,
  // the origin goes to the clamped point and pen_ keeps the remainder: x = 1200 pt gives origin
  // 999 and pen_.x = 201.
  if (pen < 0) {
    if (within_reach(to)) {
      write_record(format::record("(2F8.2,' translate')", px, py));
      pen_ = {};
    } else {
      const PagePoint origin{into_reach(to.x), into_reach(to.y)};
      write_point(origin, "translate");
      pen_ = {to.x - origin.x, to.y - origin.y};
    }
  }
}

void PlotWriter::write_point(PagePoint p, std::string_view op) {
  write_record(format::record("(2F8.2,1X,A)", p.x, p.y, op));
}

void PlotWriter::draw_segment(PagePoint from, PagePoint to, bool move_first) {
  const std::optional<Segment> part = clip_segment(from, to);
  if (!part) return;
  // When clipping cut off the start, a move to the clipped start comes first, so no line runs from
  // the old point.
  if (move_first || !(part->from == from)) write_point(part->from, "SM");
  write_point(part->to, "LSM");
}

void PlotWriter::draw_polygon(const std::vector<PagePoint>& corners, std::string_view ending) {
  const std::vector<PagePoint> cut = clip_polygon(corners);
  if (cut.empty()) return;
  write_point(cut.front(), "M");
  for (std::size_t k = 1; k < cut.size(); ++k) write_point(cut[k], "L");
  write_record(ending);
}

void PlotWriter::MOVET(Stored x, Stored y) {
  const PagePoint p{points_per_inch_ * x, points_per_inch_ * y};
  // Unlike pen moves, MOVET and LINET clamp a point beyond the reach instead of clipping.
  if (!within_reach(p)) {
    write_point({into_reach(p.x), into_reach(p.y)}, "M");
    return;
  }
  write_record(format::record("(2F8.2,' M')", points_per_inch_ * x, points_per_inch_ * y));
}

void PlotWriter::LINET(Stored x, Stored y) {
  const PagePoint p{points_per_inch_ * x, points_per_inch_ * y};
  if (!within_reach(p)) {
    write_point({into_reach(p.x), into_reach(p.y)}, "L");
    return;
  }
  write_record(format::record("(2F8.2,' L')", points_per_inch_ * x, points_per_inch_ * y));
}

// ---------------------------------------------------------------- drawing state

void PlotWriter::SETLW(Stored width) {
  // Widths under 1e-5 in magnitude are written as Slw0.
  if (std::abs(width) >= 1e-5f) {
    write_record(format::record("(F7.3,' Slw')", width));
  } else {
    write_record("Slw0");
  }
}

void PlotWriter::SETGRY(Stored grey) {
  write_record(format::record("(F7.3,' Sg')", unit_interval(grey)));
}

void PlotWriter::SETCOLR(Stored red, Stored green, Stored blue) {
  colour_ = {unit_interval(red), unit_interval(green), unit_interval(blue)};
  write_record(format::record("(3F7.3,' Sc')", colour_.r, colour_.g, colour_.b));
}

}  // namespace postscript
