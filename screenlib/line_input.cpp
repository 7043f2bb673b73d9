// The prompted line input, on the screen model and the key buffer.
#include "screenlib/line_input.h"

namespace screenlib {

namespace {

// Echoes typed characters onto `text` until Enter (true) or, with `escEnds`,
// Esc (false); Backspace erases the one behind the cursor.
bool editLine(Screen& screen, Keyboard& keyboard, std::string& text, bool escEnds) {
    for (;;) {
        Key k = keyboard.getKey();
        if (k.size() != 1) continue;  // function and cursor keys do not edit
        if (k == kEnter) return true;
        if (escEnds && k == kEsc) return false;
        if (k == kBackspace) {
            if (text.empty()) continue;
            text.pop_back();
            // The last character stands just behind the cursor: at column 80
            // when the row is full, at the end of the row above when the
            // text wrapped (and maybe scrolled) to the start of this one.
            int row = screen.row(), col = screen.col();
            if (!screen.atRowEnd()) {
                if (col > 1) {
                    --col;
                } else if (row > 1) {
                    --row;
                    col = kCols;
                }
            }
            screen.locate(row, col);
            screen.print(" ");
            screen.locate(row, col);
            continue;
        }
        if (static_cast<unsigned char>(k[0]) < 32 || text.size() >= 255) continue;
        text.push_back(k[0]);
        screen.print(k);
    }
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string readLineInput(Screen& screen, Keyboard& keyboard, std::string_view prompt) {
    for (;;) {
        screen.print(prompt);
        screen.print("? ");
        std::string text;
        editLine(screen, keyboard, text, false);
        screen.lineEnd();
        std::string answer = trimmed(text);
        if (answer.empty()) return {};
        if (answer.front() == '"') {
            auto close = answer.find('"', 1);
            return answer.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        }
        if (answer.find(',') == std::string::npos) return answer;
        screen.print("Redo from start", true);
    }
}

std::optional<std::string> readTextLine(Screen& screen, Keyboard& keyboard, std::string_view prompt,
                                        std::string_view initial) {
    screen.print(prompt);
    screen.print("? ");
    std::string text(initial.substr(0, 255));
    screen.print(text);
    const bool entered = editLine(screen, keyboard, text, true);
    screen.lineEnd();
    if (!entered) return std::nullopt;
    return trimmed(text);
}

}  // namespace screenlib
