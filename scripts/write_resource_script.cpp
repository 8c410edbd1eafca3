// Writes the module's Windows resource script to the file named on the
// command line (or to standard output), for the resource compiler of a
// Windows build; --x64 for the 64-bit module.
#include <cstring>
#include <fstream>
#include <iostream>

#include "resource_script.h"

int main(int argc, char** argv) {
  bool x64 = false;
  if (argc > 1 && std::strcmp(argv[1], "--x64") == 0) {
    x64 = true;
    --argc;
    ++argv;
  }
  if (argc > 2) {
    std::cerr << "usage: write_resource_script [--x64] [OUTPUT.rc]\n";
    return 2;
  }
  if (argc == 1) {
    resource_script::WriteResourceScript(std::cout, x64);
    return std::cout ? 0 : 1;
  }
  std::ofstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << "write_resource_script: cannot write " << argv[1] << '\n';
    return 1;
  }
  resource_script::WriteResourceScript(file, x64);
  file.close();
  if (!file) {
    std::cerr << "write_resource_script: writing " << argv[1] << " failed\n";
    return 1;
  }
  return 0;
}
