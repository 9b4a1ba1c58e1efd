// Console lines typed in advance for the feed dialogue.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "format/format.h"

namespace rays_test {

class TypedLines {
 public:
  explicit TypedLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  // Each call gives the next line; nullopt once all are read.
  format::LineSource source() {
    return [this]() -> std::optional<std::string> {
      if (next_ == lines_.size()) return std::nullopt;
      return lines_[next_++];
    };
  }
  std::size_t read() const { return next_; }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

}  // namespace rays_test
