// Working files: the input is the file. What the reader accepts is saved
// again and read back, then shown and evaluated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
  fuzz::write_file("working$.par", fuzz::text_of(data, size));
  std::istringstream in;
  fuzz::Discard out;
  format::Console console(in, out);
  auto model = std::make_unique<pattern::Model>();
  try {
    params::read_working_file("working$.par", model->params);
  } catch (const core::FatalError&) {
    return 0;  // too few values, or one that is not a number
  }
  // What the program saves, it reads back.
  params::write_working_file("saved.par", model->params, console);
  params::ParameterTable again;
  try {
    params::read_working_file("saved.par", again);
  } catch (const core::FatalError&) {
    std::abort();
  }
  geometry::recompute_aperture_height(model->params);
  params::show_settable(model->params, console);
  fuzz::keep_small(model->params);
  run::show_outcome(pattern::evaluate(*model), console);
  params::show_computed(model->params, console);
  return 0;
}
