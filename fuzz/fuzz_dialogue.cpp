// Whole dialogues: the input is the console text of a session, from the line
// typed at the setup prompt to "q" (or the end of the input, which ends the
// program). Every file the session writes lands in a private directory that
// each run starts empty.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/session.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_private_directory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::clear_directory();
  fuzz::run_session("", std::string(fuzz::text_of(data, size)));
  return 0;
}
