// Whole dialogues whose files can be made to fail. The first byte of the
// input chooses the trouble: a file size limit (a disk that fills up at a
// size the second byte gives) and folders standing where the report, the plot
// file, the working file and the data files would go; every output file of
// the defaults' name is there beforehand with an older content. The rest is
// the console text of the session. After the session no partial file may be
// left, and every file of those names must be the older content or complete.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "fuzz/session.h"
#include "tests/support/file_size_limit.h"

namespace {

constexpr std::string_view kOlder = "an older file\r\n";
constexpr const char* kOutputs[] = {"RT80_.txt", "RT80_.ps",  "working$.par",
                                    "RT80_.pat", "RT80_.dat", "RT80_.res"};

bool ends_with(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Complete or as it was: a plot file ends with its trailer, a working file
// holds its 27 records, the others end with a whole record.
bool whole(const std::string& name, const std::string& text) {
  if (text == kOlder) return true;
  if (name.ends_with(".ps")) return ends_with(text, "%%EOF\r\n");
  if (name == "working$.par") {
    std::size_t records = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2))
      ++records;
    return records == 27 && ends_with(text, "\r\n");
  }
  return ends_with(text, "\r\n");
}

void check_directory() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with('.')) std::abort();  // a temporary file left behind
    if (entry.is_regular_file() && !whole(name, fuzz::read_file(name))) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_private_directory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  fuzz::clear_directory();
  const unsigned trouble = data[0];
  const rlim_t limit = static_cast<rlim_t>(data[1]) * 64;
  for (std::size_t k = 0; k < std::size(kOutputs); ++k) {
    if ((trouble >> (k + 1) & 1U) != 0) {
      std::filesystem::create_directories(std::string(kOutputs[k]) + "/inside");
    } else {
      fuzz::write_file(kOutputs[k], kOlder);
    }
  }
  {
    std::optional<testsupport::FileSizeLimit> full;
    if ((trouble & 1U) != 0) full.emplace(limit);
    fuzz::run_session("", std::string(fuzz::text_of(data + 2, size - 2)));
  }
  check_directory();
  return 0;
}
