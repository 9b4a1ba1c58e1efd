// What a computation tells its caller instead of printing it: the notes it
// would have shown on the console, each with its place, and the refusal that
// stands for a result it could not compute.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace core {

// One console record that a computation would have printed, its control
// column first (a front end prints it as it is, or reads its place).
struct Note {
  std::string text;
  std::optional<long> grid_point;  // the aperture grid point it concerns, counted from 0
  std::vector<int> parameters;     // the parameter numbers it names
};

// Why nothing was computed: what the dialogue recovers from. The line is the
// console record that says so; `notes` are what the attempt noted before it
// was refused, shown before the line.
struct Refusal {
  std::string line;
  std::vector<Note> notes{};
};

}  // namespace core
