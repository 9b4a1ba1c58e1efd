// Kavrel: geometry and optical properties of Cassegrain radio telescopes.
#include <iostream>
#include <string>

#include "run/program.h"

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  std::ios::sync_with_stdio(false);
  return run::run_program(tail, std::cin, std::cout, std::cerr);
}
