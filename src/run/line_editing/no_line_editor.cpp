// Built when no line-editing library is found: lines are read as typed.
#include "run/line_editor.h"

namespace run {

format::Console::PromptedReader terminal_line_editor() { return {}; }

}  // namespace run
