/*
 * Builds the names of the run's output files by appending fixed extensions to a stem that ends
 * with its dot, and recovers a base path from the name of a plot file.
 */
#include "params/output_paths.h"

#include <utility>

namespace params {

namespace {

OutputPaths with_stem(std::string stem) {
  OutputPaths paths;
  paths.report = stem + "txt";
  // The extension is taken without its leading dot, since the stem already ends in one.
  paths.plot = stem + std::string(kPlotExtension.substr(1));
  paths.pdf = stem + "pdf";
  paths.residua = stem + "res";
  paths.pattern = stem + "pat";
  paths.aperture = stem + "dat";
  paths.stem = std::move(stem);
  return paths;
}

}  // namespace

OutputPaths output_paths(const BaseName& base) { return with_stem(base.head(base.base_end)); }

OutputPaths output_paths(std::string_view base_path) {
  return with_stem(std::string(base_path) + ".");
}

std::optional<std::string> base_of_plot(std::string_view plot_path) {
  // A path that is only the extension, such as ".ps", has no base and gives nullopt.
  if (plot_path.size() <= kPlotExtension.size() || !plot_path.ends_with(kPlotExtension)) {
    return std::nullopt;
  }
  return std::string(plot_path.substr(0, plot_path.size() - kPlotExtension.size()));
}

}  // namespace params
