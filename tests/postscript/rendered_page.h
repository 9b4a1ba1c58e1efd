// Test support: Ghostscript renders a page to an image whose pixels the
// tests read back.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace plot_test {

inline constexpr int kDotsPerInch = 36;
inline constexpr double kPageHeight = 11.0;  // letter, inches

struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;

  // The pixel at page position (x, y) inches from the lower left corner.
  std::array<int, 3> at(double x, double y) const {
    const int col = static_cast<int>(x * kDotsPerInch);
    const int row = static_cast<int>((kPageHeight - y) * kDotsPerInch);
    const auto k = 3 * (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(col));
    return {rgb[k], rgb[k + 1], rgb[k + 2]};
  }
  // Pixels in the page rectangle [x1, x2] x [y1, y2] for which `test` holds.
  template <class Test>
  int count(double x1, double y1, double x2, double y2, Test test) const {
    int n = 0;
    for (double y = y1; y < y2; y += 1.0 / kDotsPerInch) {
      for (double x = x1; x < x2; x += 1.0 / kDotsPerInch) n += test(at(x, y)) ? 1 : 0;
    }
    return n;
  }
};

inline Image read_ppm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  Image img;
  // Header fields, with comment lines between them.
  const auto field = [&in]() -> std::istream& {
    in >> std::ws;
    while (in.peek() == '#') {
      in.ignore(1 << 16, '\n');
      in >> std::ws;
    }
    return in;
  };
  field() >> magic;
  field() >> img.width;
  field() >> img.height;
  field() >> maxval;
  in.get();
  img.rgb.resize(3 * static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height));
  in.read(reinterpret_cast<char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
  if (magic != "P6" || maxval != 255 || !in) img.width = 0;
  return img;
}

inline bool ghostscript_installed() { return std::system("command -v gs >/dev/null 2>&1") == 0; }

// Runs Ghostscript on the page; returns its exit status and output.
inline std::pair<int, std::string> render(const std::string& page, const std::string& image) {
  const std::string command =
      "gs -dSAFER -dBATCH -dNOPAUSE -q -sDEVICE=ppmraw -r36 -sPAPERSIZE=letter -dFIXEDMEDIA "
      "'-sOutputFile=" +
      image + "' '" + page + "' 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, "popen failed"};
  std::array<char, 256> chunk{};
  while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr) {
    output += chunk.data();
  }
  return {pclose(pipe), output};
}

}  // namespace plot_test
