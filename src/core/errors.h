// The one error type that ends the program: an unreadable setup file at
// start-up, a file that cannot be created. What the dialogue recovers from is
// a core::Refusal, and the end of the console input is an outcome of its own.
#pragma once

#include <stdexcept>
#include <string>

namespace core {

class FatalError : public std::runtime_error {
 public:
  explicit FatalError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace core
