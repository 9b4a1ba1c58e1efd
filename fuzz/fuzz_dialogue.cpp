// Whole dialogues: the input is the console text of a session, from the line
// typed at the setup prompt to "q" (or the end of the input, which ends the
// program). A first line that begins with # is the command-line tail instead,
// its slashes turned into backslashes: the program takes both for directory
// separators, but the file system only the slash, so every file the session
// writes still lands in a private directory that each run starts empty.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "fuzz/session.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_private_directory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::clear_directory();
  std::string_view input = fuzz::text_of(data, size);
  std::string tail;
  if (input.starts_with('#')) {
    tail = fuzz::take_line(input).substr(1);
    std::replace(tail.begin(), tail.end(), '/', '\\');
  }
  fuzz::run_session(tail, std::string(input));
  return 0;
}
