// Start-up: banner, help text, setup selection and the base name.
#pragma once

#include <array>
#include <string>

#include "format/console.h"
#include "pattern/model.h"

namespace run {

// The ten setup label slots (8 characters each, numbered 1 to 10).
struct SetupLabels {
  std::array<std::string, 10> slot = {"Ambrel  ", "Kelo    ", "Nira    ", "Tovak   ", "Rusal   ",
                                      "Gavol   ", "Yarro   ", "Zelm    ", "        ", "        "};
};

// The help text (also printed by "?" and "h").
void HELPCOMM(format::RecordSink& console);

// How start-up ended: with a setup loaded, or because the console input
// ended at the setup prompt (the program then ends with an error).
enum class [[nodiscard]] StartUp{Ready, InputEnded};

// Runs the start-up steps: banner, help, the command-line tail (arguments
// joined with single blanks, used whole), the setup prompt, loading
// the setup into m.params, fixing m.base and
// recomputing parameter 42. Throws core::FatalError when a setup or working
// file cannot be read.
StartUp start_up(const std::string& tail, format::Console& console, pattern::Model& m,
                 SetupLabels& labels);

}  // namespace run
