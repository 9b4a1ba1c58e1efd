// The base name of the run's output files: an 80-character buffer with its
// prefix length (directory part), label length and base end (position,
// counted from 1, at which the extension begins). A longer path from the
// command line makes the buffer as long as it needs: a path is never cut.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace params {

inline constexpr std::size_t kBaseNameLength = 80;

struct BaseName {
  std::string buffer = std::string(kBaseNameLength, ' ');
  int prefix_length = 0;
  int label_length = 0;
  int base_end = 0;

  // Writes text into the buffer from position `from` (counted from 1) and
  // blanks the rest of the buffer, which holds at least 80 characters.
  void write_from(int from, std::string_view text) {
    std::string next = buffer.substr(0, static_cast<std::size_t>(from > 1 ? from - 1 : 0));
    next += text;
    next.resize(std::max(kBaseNameLength, next.size()), ' ');
    buffer = next;
  }
  // The first n characters of the buffer (n clamped to the buffer).
  std::string head(int n) const {
    if (n <= 0) return {};
    return buffer.substr(0, std::min(static_cast<std::size_t>(n), buffer.size()));
  }
};

}  // namespace params
