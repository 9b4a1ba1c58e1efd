/*
 * Turns a raw typed line into the fixed 80-column form the prompts read, or refuses it. Both
 * functions measure a line the same way, up to its last character that is neither a blank nor a
 * tab.
 */
#include "run/typed_line.h"

#include <algorithm>

namespace run {

namespace {

// The number of columns before the trailing blanks and tabs.
std::size_t significant_columns(std::string_view typed) {
  const std::size_t last = typed.find_last_not_of(" \t");
  return last == std::string_view::npos ? 0 : last + 1;
}

}  // namespace

std::optional<std::string> typed_columns(std::string_view typed) {
  const std::size_t n = significant_columns(typed);
  // Trailing blanks and tabs are not counted, so an 85-column line whose last 10 columns are
  // blanks is still accepted.
  if (n > kTypedColumns) return std::nullopt;
  std::string line(typed.substr(0, n));
  std::replace(line.begin(), line.end(), '\t', ' ');
  line.resize(kTypedColumns, ' ');
  return line;
}

std::string too_long(std::string_view typed) {
  return "a line of " + std::to_string(significant_columns(typed)) +
         " columns is longer than the 80 read";
}

}  // namespace run
