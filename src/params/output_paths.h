// The names of the files that the output writers write, formed in one place
// from the run's base name: the base name and its dot, then the extension.
// Callers build them once and hand each writer the path it writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "params/base_name.h"

namespace params {

// The plot file's extension, which start-up also writes after the base name.
inline constexpr std::string_view kPlotExtension = ".ps";

struct OutputPaths {
  std::string stem;      // the base name and its dot ("dish1."), as the console names data files
  std::string report;    // .txt
  std::string plot;      // .ps
  std::string pdf;       // .pdf, the PDF copy of the plot
  std::string residua;   // .res
  std::string pattern;   // .pat
  std::string aperture;  // .dat
};

// The files of the run: the base name buffer up to its base end, which holds
// the dot.
OutputPaths output_paths(const BaseName& base);
// The files of a base path given whole: "out/dish1" names out/dish1.txt,
// out/dish1.ps and so on.
OutputPaths output_paths(std::string_view base_path);

// The base path of a plot file's path ("out/dish1.ps" gives "out/dish1");
// nullopt unless the path ends in ".ps" after at least one character.
std::optional<std::string> base_of_plot(std::string_view plot_path);

}  // namespace params
