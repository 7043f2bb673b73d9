// The prompted line input of the console: the prompt, "? ", a line edited
// with Backspace, and the answer's rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "screenlib/keyboard.h"
#include "screenlib/screen.h"

namespace screenlib {

// Writes the prompt and "? ", then echoes up to 255 typed characters (below 32
// and function keys are ignored) until Enter, Backspace erasing the one behind
// the cursor, and ends the line. The answer has its outer blanks dropped; one
// that starts with a double quote is what lies inside the quotes; an answer
// with a comma is refused with "Redo from start" and asked again.
std::string readLineInput(Screen& screen, Keyboard& keyboard, std::string_view prompt);

// The same prompt and editing for a line of text that is no answer of the
// console (a query, say): the line starts as `initial`, shown after "? ",
// for editing; Enter gives the text with its outer blanks dropped, quotes and
// commas as typed; Esc gives none. The line is ended either way.
std::optional<std::string> readTextLine(Screen& screen, Keyboard& keyboard, std::string_view prompt,
                                        std::string_view initial);

}  // namespace screenlib
