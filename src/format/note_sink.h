// A record sink that keeps the records as notes, for computations that tell
// their caller what they would have printed on the console.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/notes.h"
#include "format/console.h"
#include "format/format.h"

namespace format {

class NoteSink : public RecordSink {
 public:
  void record(std::string_view rec) override { notes_.push_back({std::string(rec), {}, {}}); }
  // Free-format records break as they would on the console.
  int list_limit() const override { return Console::kWidth + 1; }

  std::size_t size() const { return notes_.size(); }
  // Gives the notes recorded since the first `first` their place.
  void place_since(std::size_t first, std::optional<long> grid_point, std::vector<int> parameters) {
    for (std::size_t i = first; i < notes_.size(); ++i) {
      notes_[i].grid_point = grid_point;
      notes_[i].parameters = parameters;
    }
  }
  const std::vector<core::Note>& notes() const { return notes_; }
  std::vector<core::Note> take() { return std::exchange(notes_, {}); }

 private:
  std::vector<core::Note> notes_;
};

}  // namespace format
