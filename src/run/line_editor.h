// Line editing and history at a terminal prompt.
#pragma once

#include "format/console.h"

namespace run {

// A console line reader for a terminal on standard input and output: it shows
// the prompt, lets the line be edited, and recalls earlier non-empty lines
// with the arrow keys. Empty when the program is built without a line editor
// or the terminal cannot be set up; the console then reads its stream.
format::Console::PromptedReader terminal_line_editor();

}  // namespace run
