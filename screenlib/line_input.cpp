// The prompted line input, on the screen model and the key buffer.
#include "screenlib/line_input.h"

namespace screenlib {

std::string readLineInput(Screen& screen, Keyboard& keyboard, std::string_view prompt) {
    for (;;) {
        screen.print(prompt);
        screen.print("? ");
        std::string text;
        for (;;) {
            Key k = keyboard.getKey();
            if (k.size() != 1) continue;  // function and cursor keys do not edit
            if (k == kEnter) break;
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
        screen.lineEnd();
        auto first = text.find_first_not_of(' ');
        if (first == std::string::npos) return {};
        auto last = text.find_last_not_of(' ');
        std::string answer = text.substr(first, last - first + 1);
        if (answer.front() == '"') {
            auto close = answer.find('"', 1);
            return answer.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        }
        if (answer.find(',') == std::string::npos) return answer;
        screen.print("Redo from start", true);
    }
}

}  // namespace screenlib
