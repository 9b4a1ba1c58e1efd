// Shared by the fuzz targets: a private working directory that each run
// starts empty, and the fuzzer's input as text or as a file.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzz {

// Makes a fresh directory under the temporary directory (TMPDIR) the current
// directory, so that every file a run writes or looks for lands there.
inline void enter_private_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kavrel_fuzz_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  std::filesystem::current_path(pattern);
}

// Removes what earlier runs left in the current directory, so that every
// run sees the same files and a finding replays on its own.
inline void clear_directory() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
}

// A stream that drops what is written to it.
class Discard : public std::ostream {
 public:
  Discard() : std::ostream(nullptr) {}
};

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Writes `text` as it is (no line-end translation) to `name`.
inline void write_file(const std::string& name, std::string_view text) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!file) std::abort();
}

// The whole content of a file, as bytes.
inline std::string read_file(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The first line of `text` (without its line end); `text` keeps the rest.
inline std::string_view take_line(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

}  // namespace fuzz
