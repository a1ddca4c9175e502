// make_ico: writes the program's icon as a Windows .ico, for the .exe's resources.
//
//   make_ico OUT.ico SIZE...
//
// Built for the machine that builds, also when the program is built for Windows, so it
// uses nothing beyond the standard library and the icon's own header.
#include <charconv>
#include <fstream>
#include <iostream>
#include <string_view>
#include <vector>

#include "ico_file.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_ico OUT.ico SIZE...\n";
    return 2;
  }
  std::vector<int> sides;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    int side = 0;
    const auto [end, error] = std::from_chars(arg.data(), arg.data() + arg.size(), side);
    if (error != std::errc{} || end != arg.data() + arg.size() || side < 1 || side > 256) {
      std::cerr << "make_ico: not an icon size (1 to 256): " << arg << '\n';
      return 2;
    }
    sides.push_back(side);
  }
  const std::vector<std::uint8_t> bytes = colour_pattern::icon::ico_file(sides);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) {
    std::cerr << "make_ico: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
