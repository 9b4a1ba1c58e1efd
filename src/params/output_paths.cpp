#include "params/output_paths.h"

#include <utility>

namespace params {

namespace {

OutputPaths with_stem(std::string stem) {
  OutputPaths paths;
  paths.report = stem + "txt";
  paths.plot = stem + "ps";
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

}  // namespace params
