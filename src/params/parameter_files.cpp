#include "params/parameter_files.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <optional>
#include <string_view>

#include "core/errors.h"
#include "format/console.h"

namespace params {

namespace {

constexpr std::size_t kLineLength = 80;  // the significant characters of a line
constexpr int kSetupRows = 5;
constexpr int kWorkingValues = 30;  // parameters 00 to 54

[[noreturn]] void fail(const format::FileReader& file, const std::string& what) {
  throw core::FatalError(what + " in line " + std::to_string(file.line_number()) +
                         " of the file \"" + file.path() + "\"");
}

// A file that cannot be opened, or a line too long to be a line of it, ends
// the reading.
void check(const format::FileReader& file) {
  if (file.failed()) throw core::FatalError(file.failure());
}

// The next line of the file, cut to its significant characters (the reader
// keeps no more); nullopt at the end of the file.
std::optional<std::string> next_line(format::FileReader& file) {
  auto line = file.next();
  check(file);
  return line;
}

// The largest magnitude whose 15 significant digits still read back as a
// finite double: anything larger would be written rounded up past the range.
constexpr double kLargestWritten = 1.79769313486231e308;

// A value as the working file can carry it: the few largest doubles are
// brought down to the largest that reads back.
double readable(double v) {
  return std::fabs(v) > kLargestWritten ? std::copysign(kLargestWritten, v) : v;
}

bool is_comment(std::string_view line) {
  return !line.empty() && (line.front() == 'c' || line.front() == '*');
}

bool is_blank(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

// Skips lines up to and including the heading of the settable block.
bool find_heading(format::FileReader& file) {
  while (auto line = next_line(file)) {
    if (line->size() >= 15 && line->compare(7, 8, "SETTABLE") == 0) return true;
  }
  return false;
}

// Reads the five values of one row from columns 41 to 80 of the next line
// that is not a comment.
bool read_row(format::FileReader& file, ParameterTable& p, int row) {
  std::optional<std::string> line;
  do {
    line = next_line(file);
    if (!line) return false;
  } while (is_comment(*line));
  double* v = &p[5 * row];
  auto status = format::read_fields("(T41,5F8.3)", *line, v[0], v[1], v[2], v[3], v[4]);
  if (!status) fail(file, status.message);
  return true;
}

// Parameters 50 and 51 from columns 42 to 56 of the line after the rows,
// read only when parameter 44 names a user point. An ended file or a blank
// line leaves them as they are.
void read_rotation_centre(format::FileReader& file, ParameterTable& p) {
  const double pivot = std::trunc(p.par(44));
  if (pivot == 0.0 || pivot == 1.0) return;
  auto line = next_line(file);
  if (!line || is_blank(*line)) return;
  double x = 0;
  double z = 0;
  auto status = format::read_fields("(T42,F7.3,F8.3)", *line, x, z);
  if (!status) fail(file, status.message);
  p.par(50) = x;
  p.par(51) = z;
}

}  // namespace

SetupRead read_setup_file(const std::string& path, ParameterTable& p, format::RecordSink& console) {
  format::FileReader file(path, kLineLength);
  check(file);
  bool complete = find_heading(file);
  for (int row = 0; complete && row < kSetupRows; ++row) complete = read_row(file, p, row);
  if (!complete) {
    console.list(" Failed par reading, so defaults. Name remains.");
    return SetupRead::EndedEarly;
  }
  read_rotation_centre(file, p);
  return SetupRead::Complete;
}

void read_working_file(const std::string& path, ParameterTable& p) {
  format::FileReader file(path);
  check(file);
  std::array<format::Target, kWorkingValues> targets;
  for (int i = 0; i < kWorkingValues; ++i) targets[static_cast<std::size_t>(i)] = &p[i];
  auto status = format::read_list_from(file.source(), targets);
  check(file);
  if (status.code == format::ReadStatus::Code::EndOfFile) {
    fail(file, "the file ends after " + std::to_string(status.items_read) + " of " +
                   std::to_string(kWorkingValues) + " values");
  }
  if (!status) fail(file, status.message);
}

bool names_working_file(std::string_view name) {
  return name == kWorkingFileName || name == "WORKING$.PAR";
}

std::string working_file_path(const BaseName& base) {
  return base.head(base.prefix_length) + kWorkingFileName;
}

format::FileStatus write_working_file(const std::string& path, const ParameterTable& p,
                                      format::RecordSink& console) {
  console.list("       Saving all parameters to \"working$.par\".");
  for (int i = 0; i < kWorkingValues; ++i) {
    if (!std::isfinite(p[i])) {
      console.write("(A)", "  Not saved: parameter No " + std::to_string(number_of(i)) +
                               " is not a finite number.");
      return {path, EDOM};
    }
  }
  std::array<format::Item, kParameterCount> items;
  for (int i = 0; i < kParameterCount; ++i) items[static_cast<std::size_t>(i)] = readable(p[i]);
  format::FileWriter file(path);
  file.list_items(items);
  format::FileStatus status = file.close();
  if (!status) console.write("(A)", status.failure_line());
  return status;
}

}  // namespace params
