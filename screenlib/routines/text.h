// Screens as data: runs of text, each at its place in its colour, drawn by one call.
#pragma once

#include <initializer_list>
#include <string_view>

namespace screenlib {

class Machine;

// One run: placed at (row, col), or where the run before it ended when row
// is kHere; printed in `colour` on the background already set, with no line end.
struct Text {
    int row, col, colour;
    std::string_view text;
};
inline constexpr int kHere = 0;

void drawText(Machine& m, std::initializer_list<Text> runs);

// A key line of a menu: the key in `keyColour`, its meaning after it in
// `colour`; a row of kHere goes on where the line before it ended.
struct KeyLine {
    int row, col;
    std::string_view key, meaning;
};
void drawKeyLines(Machine& m, int keyColour, int colour, std::initializer_list<KeyLine> lines);

}  // namespace screenlib
