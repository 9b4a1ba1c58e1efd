// Setup files: the input is the file. What the reader accepts is then shown
// in both table displays and evaluated, as start-up does with a setup file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>

#include "core/errors.h"
#include "format/console.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/session.h"
#include "geometry/geometry.h"
#include "params/parameter_files.h"
#include "params/table_display.h"
#include "pattern/model.h"
#include "run/console_evaluation.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_private_directory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::clear_directory();
  fuzz::write_file("setup.par", fuzz::text_of(data, size));
  std::istringstream in;
  fuzz::Discard out;
  format::Console console(in, out);
  auto model = std::make_unique<pattern::Model>();
  params::load_defaults(model->params);
  try {
    params::read_setup_file("setup.par", model->params, console);
  } catch (const core::FatalError&) {
    return 0;  // a field that is not a number ends the program
  }
  geometry::recompute_aperture_height(model->params);
  params::show_settable(model->params, console);
  fuzz::keep_small(model->params);
  run::show_outcome(pattern::evaluate(*model), console);
  params::show_computed(model->params, console);
  return 0;
}
