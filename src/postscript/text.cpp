// Fonts, texts and numbers on the plot page.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/errors.h"
#include "postscript/plot_writer.h"

namespace postscript {

namespace {

// The 35 standard PostScript fonts, numbered from 1.
constexpr std::array<std::string_view, 35> kFonts = {
    "AvantGarde-Book",
    "AvantGarde-BookOblique",
    "AvantGarde-Demi",
    "AvantGarde-DemiOblique",
    "Bookman-Demi",
    "Bookman-DemiItalic",
    "Bookman-Light",
    "Bookman-LightItalic",
    "Courier-Bold",
    "Courier-BoldOblique",
    "Courier-Oblique",
    "Courier",
    "Helvetica-Bold",
    "Helvetica-BoldOblique",
    "Helvetica-Narrow-Bold",
    "Helvetica-Narrow-BoldOblique",
    "Helvetica-Narrow-Oblique",
    "Helvetica-Narrow",
    "Helvetica-Oblique",
    "Helvetica",
    "NewCenturySchlbk-Bold",
    "NewCenturySchlbk-BoldItalic",
    "NewCenturySchlbk-Italic",
    "NewCenturySchlbk-Roman",
    "Palatino-Bold",
    "Palatino-BoldItalic",
    "Palatino-Italic",
    "Palatino-Roman",
    "Symbol",
    "Times-Bold",
    "Times-BoldItalic",
    "Times-Italic",
    "Times-Roman",
    "ZapfChancery-MediumItalic",
    "ZapfDingbats",
};
constexpr int kHelvetica = 20;

constexpr float kFiveThirds = 1.6666666f;  // font points per point of character height
constexpr float kContinue = 999.0f;        // a coordinate that continues after the last text

// The first |n| characters of a text, at most 80, blank-padded as a text
// variable of that length would be.
std::string counted_text(std::string_view text, int n) {
  const auto count = static_cast<std::size_t>(
      std::min<long long>(std::llabs(static_cast<long long>(n)), PlotWriter::kTextLength));
  std::string out(text.substr(0, std::min(count, text.size())));
  out.resize(count, ' ');
  return out;
}

// A backslash before every parenthesis and backslash; characters that would
// make the escaped text longer than 80 are left out (an escape pair is never
// split, so the PostScript string stays closed).
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const bool special = c == '(' || c == ')' || c == '\\';
    const std::size_t need = special ? 2 : 1;
    if (out.size() + need > static_cast<std::size_t>(PlotWriter::kTextLength)) break;
    if (special) out += '\\';
    out += c;
  }
  return out;
}

// The word that holds the first four characters of a packed text, in storage
// order (the first character in the lowest byte).
int first_word(std::string_view text) {
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto c = static_cast<unsigned char>(i < text.size() ? text[i] : ' ');
    word |= static_cast<std::uint32_t>(c) << (8 * i);
  }
  return static_cast<int>(word);
}

// Whole font points of a character height: 72 h 5/3 formed exactly (a float
// times 72 times a float fits the 53 bits of a double) and truncated; a
// height that is not a number or gives more than three digits is held to the
// I3 field.
int font_points(float h) {
  const double s = 72.0 * static_cast<double>(h) * static_cast<double>(kFiveThirds);
  if (std::isnan(s)) return 0;
  return static_cast<int>(std::clamp(s, -99.0, 999.0));
}

// Joins one more part to a record after a blank.
void append_part(std::string& rec, std::string_view part) {
  rec += ' ';
  rec += part;
}

}  // namespace

void PlotWriter::SETFNT(int font) {
  if (font < 1 || font > static_cast<int>(kFonts.size())) {
    console_.list("Invalid font number encountered in **setfnt**");
    console_.list("Using Helvetica default");
    font = kHelvetica;
  }
  write_record("/Curfnt /" + std::string(kFonts[static_cast<std::size_t>(font - 1)]) +
               " findfont def");
  write_record(format::record("(I3,' Setf')", font_size_));
}

void PlotWriter::KEKSYM(Stored x, Stored y, Stored h, std::string_view text, Stored angle, int n,
                        int j) {
  if (n == kSymbolCount) {
    KEKSYM(x, y, h, first_word(text), angle, n, j);
    return;
  }
  place_text(x, y, h, escaped(counted_text(text, n)), angle, j,
             "(1X,'incorrect justification code ',I5,'found in ','KEKSYM, zero used')");
}

void PlotWriter::KEKSYM(Stored x, Stored y, Stored h, int code, Stored angle, int /*n*/, int j) {
  // A backslash and the code's digits, which PostScript reads as an octal
  // character code.
  const std::string symbol = BLKSTP(format::record("(A1,I10)", "\\", code));
  place_text(x, y, h, symbol, angle, j,
             "(1X,'incorrect justification code ',I5,'found in ','KEKSYM, zero used')");
}

void PlotWriter::KEKSYMC(Stored x, Stored y, Stored h, std::string_view text, Stored angle, int n,
                         int j) {
  place_text(x, y, h, escaped(counted_text(text, n)), angle, j,
             "(1X,'Incorrect justification code ',I5,'found in ','KEKSYMC, zero used')");
}

void PlotWriter::place_text(Stored x, Stored y, Stored h, const std::string& text, Stored angle,
                            int j, format::LayoutText bad_justification) {
  // A text placed beyond the reach of the position fields is left out.
  const auto placed = [this](Stored v) {
    return v == kContinue || std::abs(points_per_inch_ * v) <= static_cast<float>(kReach);
  };
  if (!placed(x) || !placed(y)) return;
  write_record("S");
  const int size = font_points(h);
  if (size != font_size_) {
    write_record(format::record("(I3,' Setf')", size));
    font_size_ = size;
  }
  if (x == kContinue) {
    write_record("/Xpos Xpres def");
    j = 0;
  } else {
    write_record(format::record("(F8.2,' Xposd')", points_per_inch_ * x));
  }
  if (y == kContinue) {
    write_record("/Ypos Ypres def");
    j = 0;
  } else {
    write_record(format::record("(F8.2,' Yposd')", points_per_inch_ * y));
  }
  if (j < 0 || j > 2) {
    console_.write(bad_justification, j);
    j = 0;
  }

  // Measure the string and move its start back for the alignment.
  const auto pi = static_cast<float>(core::kPi);
  const float theta = angle * pi / 180.0f;
  const float fx = 0.5f * static_cast<float>(j) * std::cos(theta);
  const float fy = 0.5f * static_cast<float>(j) * std::sin(theta);
  std::string measure = "(" + text + ") Lend";
  if (fx != 0.0f) append_part(measure, format::record("(F7.3,' Xposjd')", fx));
  if (fy != 0.0f) append_part(measure, format::record("(F7.3,' Yposjd')", fy));
  write_record(measure);

  // Show it, rotated about its start when the angle asks for it.
  std::string show = "xydef mover";
  if (angle != 0.0f) append_part(show, format::record("(F7.1,' rotate')", angle));
  append_part(show, "(" + text + ") show");
  if (angle != 0.0f) append_part(show, format::record("(F7.1,' rotate')", -angle));
  write_record(show);

  // Remember where the string ends.
  write_record(format::record("(F6.1,' Xyprset')", theta * 180.0f / pi));
}

void PlotWriter::KEKNUM(Stored x, Stored y, Stored h, Stored value, Stored angle, int ndec, int j) {
  KEKFLT(x, y, h, value, angle, ndec, j);
}

void PlotWriter::KEKFLT(Stored x, Stored y, Stored h, Stored value, Stored angle, int ndec, int j) {
  const std::string text = NUMSYM(value, ndec, 0);
  KEKSYM(x, y, h, text, angle, static_cast<int>(text.size()), j);
}

std::string PlotWriter::NUMSYM(Stored value, int ndec, int e) {
  if (ndec > 15) {
    console_.write("(1X,'In call to numsym, ndec gt 15 ',I20,' program',' abandoned')", ndec);
    throw core::FatalError("In call to numsym, ndec gt 15, program abandoned");
  }
  if (ndec < 0 && e != 0) {
    console_.write(
        "(1X,'in numsym, exponential format specified with ','ndec= ',I3,' program abandoned')",
        ndec);
    throw core::FatalError("in numsym, exponential format specified with negative ndec");
  }
  // Layout F16.1, F16.ndec or 1PE16.ndec.
  constexpr int kWidth = 16;
  constexpr int kOneDigitBeforeThePoint = 1;
  std::string text =
      BLKSTP(e == 0 ? format::render_F(value, kWidth, ndec < 0 ? 1 : ndec)
                    : format::render_E(value, kWidth, ndec, 0, 'E', kOneDigitBeforeThePoint));

  // Cut the fixed form at its decimal point; drop the decimals of an
  // exponential form with none asked for. A field of asterisks has no point
  // and stays as it is.
  const auto point = text.find('.');
  if (point == std::string::npos) return text;
  if (e == 0) {
    if (ndec < 0) text.resize(point);
    if (ndec == 0) text.resize(point + 1);
  } else if (ndec == 0) {
    const auto letter = text.find('E', point);
    if (letter != std::string::npos) text.erase(point + 1, letter - point - 1);
  }
  return text;
}

}  // namespace postscript
