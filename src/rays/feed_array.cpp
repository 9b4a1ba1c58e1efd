#include "rays/feed_array.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/notes.h"
#include "core/numeric.h"
#include "format/console.h"
#include "format/printable.h"

namespace rays {
namespace {

constexpr std::size_t kLineLength = 300;  // console and file lines are read as 300 characters
constexpr std::size_t kEditColumns = 50;  // an edit's row, column and value: columns 2 to 50

constexpr const char* kNextEntry = ".  Next entry or \"ENTER\" to quit: ";

// One console line as the dialogue reads it.
struct Typed {
  enum class Kind { Line, Refused, InputEnded };
  Kind kind = Kind::Line;
  std::string text;  // the line without trailing blanks, when one was read
};

// The next console line; Refused, after one console line saying so, when it
// holds more than the 300 columns read: it is refused whole, never cut.
Typed read_console(const format::LineSource& input, format::RecordSink& console) {
  std::optional<std::string> line = input();
  if (!line) return {Typed::Kind::InputEnded, {}};
  std::string typed(format::chomp(*line));
  typed.erase(typed.find_last_not_of(' ') + 1);
  if (typed.size() <= kLineLength) return {Typed::Kind::Line, typed};
  console.write("(A)", "  Line ignored: a line of " + std::to_string(typed.size()) +
                           " columns is longer than the 300 read.");
  return {Typed::Kind::Refused, {}};
}

bool is_blank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' '; });
}

// ---------------------------------------------------------------- edits

// The column that an edit letter selects; nullptr for any other letter.
std::array<double, FeedTable::kCapacity>* column_of(FeedTable& t, char letter) {
  switch (letter) {
    case 'x':
      return &t.x;
    case 'y':
      return &t.y;
    case 'z':
      return &t.z;
    case 'a':
      return &t.amp;
    case 'p':
      return &t.phase;
    default:
      return nullptr;
  }
}

void refuse_edit(const std::string& why, format::RecordSink& console) {
  console.write("(A)", "  Line ignored: " + why);
  console.write("(A)", " Next entry or \"ENTER\" to quit: ");
}

// One edit line: a letter, then a row, a column and a value from columns 2 to
// 50. Any letter is answered; only x, y, z, a and p change the table.
void edit_entry(FeedTable& t, int nx, int ny, const std::string& line,
                format::RecordSink& console) {
  int row = 0, column = 0;
  double value = std::numeric_limits<double>::quiet_NaN();  // stays so when the value is null
  if (line.size() > kEditColumns) {  // never a number cut at column 50 and then read
    refuse_edit("the row, column and value must stand in columns 2 to 50.", console);
    return;
  }
  const std::string_view numbers = std::string_view(line).substr(1, kEditColumns - 1);
  const format::ReadStatus status = format::read_list(numbers, row, column, value);
  if (!status || status.items_read < 3 || !std::isfinite(value)) {
    refuse_edit("a letter, a row, a column and a value were expected.", console);
    return;
  }
  if (row < 1 || row > nx || column < 1 || column > ny) {
    refuse_edit("the array has rows 1 to " + std::to_string(nx) + " and columns 1 to " +
                    std::to_string(ny) + ".",
                console);
    return;
  }
  const char letter = line.front();
  if (auto* entries = column_of(t, letter)) {
    (*entries)[static_cast<std::size_t>((row - 1) * ny + column - 1)] = value;
  }
  console.write("(A,2I3,F6.3,A)", " Accepted: " + format::printable(std::string(1, letter)), row,
                column, value, kNextEntry);
}

enum class EditEnd { Done, Redefine, InputEnded };

EditEnd edit_dialogue(FeedTable& t, int nx, int ny, const format::LineSource& input,
                      format::RecordSink& console) {
  console.list(" Warning: This is feed array mode! Type A to change the array.");
  console.list(
      " To modify a parameter of a feed type x,y,z,a or p followed by N(row=x),N(col=y) and the "
      "value (e.g. \"a 2 3,.512\") [\"ENTER\" to quit]: ");
  for (;;) {
    const Typed typed = read_console(input, console);
    if (typed.kind == Typed::Kind::InputEnded) return EditEnd::InputEnded;
    if (typed.kind == Typed::Kind::Refused) {
      console.write("(A)", " Next entry or \"ENTER\" to quit: ");
      continue;
    }
    const std::string& line = typed.text;
    if (!line.empty() && line.front() == 'A') return EditEnd::Redefine;
    if (line.empty() || line.front() == ' ') return EditEnd::Done;
    edit_entry(t, nx, ny, line, console);
  }
}

// ---------------------------------------------------------------- the file

// Lines of the feed-array file, counted, without their line ends, cut to the
// 300 characters that count.
class FeedFile {
 public:
  explicit FeedFile(const std::string& name) : file_(name, kLineLength) {}
  bool failed() const { return file_.failed(); }

  std::optional<std::string> next() { return file_.next(); }

  // The refusal of a file that cannot be read at the current line.
  core::Refusal failure(const std::string& why) const {
    return {"  Cannot read the feed array file \"" + format::printable(name()) + "\", line " +
            std::to_string(file_.line_number()) + ": " + why};
  }
  // The refusal of a file that ended early: too long a line or a read error,
  // or else its end, where `why` says what was still expected.
  core::Refusal ended(const std::string& why) const { return failed() ? refusal() : failure(why); }
  // The refusal of a file that cannot be opened or read.
  core::Refusal refusal() const {
    return {"  Feed array file \"" + format::printable(name()) + "\" " + file_.problem()};
  }
  const std::string& name() const { return file_.path(); }

 private:
  format::FileReader file_;
};

// The marker line and its array size; nullopt at the end of the file.
std::optional<std::string> find_marker(FeedFile& file) {
  while (std::optional<std::string> line = file.next()) {
    if (line->compare(0, 10, "Array size") == 0) return line;
  }
  return std::nullopt;
}

std::optional<core::Refusal> read_size(FeedFile& file, const std::string& marker, int& nx,
                                       int& ny) {
  nx = ny = 0;
  const format::ReadStatus status =
      format::read_list(std::string_view(marker).substr(10, 70), nx, ny);
  if (!status || status.items_read < 2) {
    return file.failure("the numbers of rows and columns were expected after \"Array size\"");
  }
  if (nx < 1 || ny < 1 || nx > FeedTable::kLargestSide || ny > FeedTable::kLargestSide) {
    return core::Refusal{"  Cannot use the feed array file \"" + file.name() +
                         "\": " + std::to_string(nx) + " x " + std::to_string(ny) +
                         " feeds; the table holds 1 to " + std::to_string(FeedTable::kLargestSide) +
                         " rows of 1 to " + std::to_string(FeedTable::kLargestSide)};
  }
  return std::nullopt;
}

// The five lines of row i: x, y and z offsets, amplitudes, phases.
std::optional<core::Refusal> read_row(FeedFile& file, FeedTable& t, int i, int ny) {
  for (auto* column : {&t.x, &t.y, &t.z, &t.amp, &t.phase}) {
    const std::optional<std::string> line = file.next();
    if (!line) return file.ended("the file ends before the last row");
    std::vector<format::Target> targets;
    for (int j = 0; j < ny; ++j)
      targets.emplace_back(&(*column)[static_cast<std::size_t>(i * ny + j)]);
    const std::string_view values =
        std::string_view(*line).substr(std::min<std::size_t>(5, line->size()));
    const format::ReadStatus status = format::read_list_into(values, targets);
    if (!status) return file.failure(status.message);
    if (status.items_read < ny) return file.failure(std::to_string(ny) + " numbers were expected");
  }
  return std::nullopt;
}

// Reads the file into `t`, nx and ny. The refusal that says why not when it
// cannot; `t`, nx and ny are then left as they were.
std::optional<core::Refusal> read_feed_file(const std::string& name, FeedTable& t, int& nx,
                                            int& ny) {
  FeedFile file(name);
  if (file.failed()) return file.refusal();
  const std::optional<std::string> marker = find_marker(file);
  if (file.failed()) return file.refusal();
  if (!marker) return core::Refusal{" Cannot find \"Array size\" in this file!!!"};
  int rows = 0, columns = 0;
  if (auto refusal = read_size(file, *marker, rows, columns)) return refusal;

  // The heading line after the marker, blank lines before it included.
  std::string heading;
  const format::LineSource lines = [&file] { return file.next(); };
  if (!format::read_list_from(lines, std::array<format::Target, 1>{&heading})) {
    return file.ended("the file ends before the first row");
  }
  FeedTable read = t;
  for (int i = 0; i < rows; ++i) {
    if (auto refusal = read_row(file, read, i, columns)) return refusal;
  }
  t = read;
  nx = rows;
  ny = columns;
  return std::nullopt;
}

FeedDialogueEnd definition_dialogue(FeedTable& t, int& nx, int& ny, double lambda,
                                    const params::BaseName& base, const format::LineSource& input,
                                    format::RecordSink& console) {
  for (;;) {
    ++t.definitions;
    console.list("  Offsets, amp's and phases of feed array required.",
                 " Type filename or press ENTER (to generate example): ");
    const Typed line = read_console(input, console);
    if (line.kind == Typed::Kind::InputEnded) return FeedDialogueEnd::InputEnded;
    if (line.kind == Typed::Kind::Refused) continue;
    if (is_blank(line.text)) {
      example_array(t, nx, ny, lambda);
      return FeedDialogueEnd::Defined;
    }
    const std::optional<core::Refusal> refusal =
        read_feed_file(feed_file_name(base, line.text), t, nx, ny);
    if (!refusal) return FeedDialogueEnd::Defined;
    console.write("(A)", refusal->line);
  }
}

// ---------------------------------------------------------------- the example

// Positions along one side of the example: n feeds over a width of n half
// wavelengths, from -w/2 to w/2.
struct Side {
  double origin = 0;   // s
  double spacing = 0;  // p
};

Side side_of(int n, double lambda) {
  if (n < 2) return {};
  const double width = n * lambda * 0.5;
  return {width / 2, width / (n - 1)};
}

}  // namespace

ArraySize array_size(double code) {
  // The 0.1 absorbs the representation error of the decimals.
  const auto decimals = [](double shifted) {
    const double pair = std::trunc(shifted - 100 * std::trunc(shifted / 100));
    return std::isfinite(pair)
               ? static_cast<int>(std::clamp(pair, 0.0, double{FeedTable::kLargestSide}))
               : 0;
  };
  const double P = std::abs(code);
  ArraySize size{decimals(100 * P + 0.1), decimals(10000 * P + 0.1)};
  if (size.ny == 0) size.ny = size.nx;
  return size;
}

double array_code(double code, ArraySize size) {
  const double hundredth = static_cast<double>(0.01f);
  const double value = std::trunc(std::abs(code)) + size.nx * hundredth + size.ny * 0.0001;
  return std::copysign(value, code);
}

FeedDialogueEnd define_feed_array(params::ParameterTable& p, FeedTable& feeds,
                                  const params::BaseName& base, const format::LineSource& input,
                                  format::RecordSink& console) {
  ArraySize size = array_size(p.par(30));
  const FeedDialogueEnd end = FEEDOFF(feeds, size.nx, size.ny, p.par(40), base, input, console);
  if (end == FeedDialogueEnd::Defined) p.par(30) = array_code(p.par(30), size);
  return end;
}

FeedDialogueEnd FEEDOFF(FeedTable& feeds, int& nx, int& ny, double lambda,
                        const params::BaseName& base, const format::LineSource& input,
                        format::RecordSink& console) {
  if (feeds.definitions != 0) {
    const EditEnd edits = edit_dialogue(feeds, nx, ny, input, console);
    if (edits == EditEnd::Done) return FeedDialogueEnd::Defined;
    if (edits == EditEnd::InputEnded) return FeedDialogueEnd::InputEnded;
  }
  feeds.definitions = 0;
  return definition_dialogue(feeds, nx, ny, lambda, base, input, console);
}

void example_array(FeedTable& feeds, int nx, int ny, double lambda) {
  if (nx < 0 || ny < 0 || nx * ny > FeedTable::kCapacity) return;
  const Side rows = side_of(nx, lambda), columns = side_of(ny, lambda);
  for (int i = 1; i <= nx; ++i) {
    for (int j = 1; j <= ny; ++j) {
      const auto e = static_cast<std::size_t>((i - 1) * ny + j - 1);
      feeds.x[e] = (i - 1) * rows.spacing - rows.origin;
      feeds.y[e] = (j - 1) * columns.spacing - columns.origin;
      const double rho = std::sqrt(feeds.x[e] * feeds.x[e] + feeds.y[e] * feeds.y[e]) / lambda;
      const double rings = std::isfinite(rho) ? std::trunc(2 * rho) : 0;
      feeds.phase[e] = core::kExampleArrayPi * std::abs(std::fmod(rings, 2.0));
      feeds.amp[e] = 1;
    }
  }
}

std::string feed_file_name(const params::BaseName& base, std::string_view typed) {
  std::string name(typed);
  name.erase(name.find_last_not_of(' ') + 1);
  return base.head(base.prefix_length) + name;
}

}  // namespace rays
