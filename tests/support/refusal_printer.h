// Lets a test's failure message show a refusal by its console line.
#pragma once

#include <ostream>

#include "core/notes.h"

namespace core {

inline void PrintTo(const Refusal& refusal, std::ostream* os) { *os << '"' << refusal.line << '"'; }

}  // namespace core
