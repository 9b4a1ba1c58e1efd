// Feed-array files: the input is the file, named in the feed-array dialogue.
// An array the dialogue accepts is then edited and sampled by the feed-array
// aperture field on a coarse grid.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "format/console.h"
#include "fuzz/fuzz_support.h"
#include "params/table_display.h"
#include "pattern/model.h"
#include "rays/feed_array.h"
#include "rays/feed_array_field.h"

namespace {

// Console lines handed out one by one; nullopt after the last.
format::LineSource lines_of(std::vector<std::string>& lines) {
  return [&lines, next = std::size_t{0}]() mutable -> std::optional<std::string> {
    if (next >= lines.size()) return std::nullopt;
    return lines[next++];
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_private_directory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::clear_directory();
  fuzz::write_file("feeds.arr", fuzz::text_of(data, size));
  std::istringstream in;
  fuzz::Discard out;
  format::Console console(in, out);
  auto model = std::make_unique<pattern::Model>();
  params::load_defaults(model->params);
  int nx = 0, ny = 0;
  std::vector<std::string> typed_name = {"feeds.arr"};
  if (rays::FEEDOFF(model->feeds, nx, ny, model->params.par(40), model->base, lines_of(typed_name),
                    console) == rays::FeedDialogueEnd::InputEnded) {
    return 0;  // the file was refused and the console input ended
  }
  // Edits at the corners of the array and past them, then the field of the
  // array on a grid of three rays per radius.
  model->params.par(30) = rays::array_code(3, {nx, ny});
  std::vector<std::string> typed = {"a 1 1,.5",
                                    "p " + std::to_string(nx) + " " + std::to_string(ny) + " 3.1",
                                    "x 32 1 1", "z 1 0 1", ""};
  if (rays::define_feed_array(model->params, model->feeds, model->base, lines_of(typed), console) ==
      rays::FeedDialogueEnd::InputEnded) {
    std::abort();  // the edits end with an empty line, so the input never runs out
  }
  format::NoteSink notes;
  rays::AMPLITUDES(model->params, model->tables.aperture, model->feeds, notes);
  return 0;
}
