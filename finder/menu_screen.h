// Drawing helpers shared by the finder's small menus and the Change menu.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "finder/settings.h"
#include "screenlib/machine.h"
#include "screenlib/routines/box.h"

namespace finder::menu {

// Positioned text in one colour; the background stays as BOX left it.
inline void put(screenlib::Machine& m, int row, int col, int colour, std::string_view text) {
    m.locate(row, col);
    m.color(colour);
    m.print(text);
}

// A key line: the key in the highlight colour, its meaning in the normal one.
struct KeyLine {
    int row, col;
    std::string_view key, meaning;
};

// A menu over the main menu: a single-line frame in the highlight colour on
// page 1 without clearing, the caption in the frame colour, then its key lines.
inline void draw(screenlib::Machine& m, const Settings& s, int top, int left, int bottom, int right, int captionRow,
                 int captionCol, std::string_view caption, std::initializer_list<KeyLine> lines) {
    screenlib::BOX(m, 1, 1, 1, top, left, bottom, right, s.HICOLOR, s.BGCOLOR, 1);
    m.locate(captionRow, captionCol);
    m.print(caption);
    for (const KeyLine& l : lines) {
        put(m, l.row, l.col, s.HICOLOR, l.key);
        m.color(s.FGCOLOR);
        m.print(l.meaning);
    }
}

// A refused key: the message in the alarm colour with a line end, then 2
// seconds or a key, which stays waiting for the menu drawn again. A message
// written over a longer line of the menu blanks the rest of that line up to
// column `blankTo`, the frame's inner edge, so that no tail of it shows.
inline void refuse(screenlib::Machine& m, const Settings& s, int row, int col, std::string_view message,
                   int blankTo = 0) {
    m.locate(row, col);
    m.color(s.ALARMCOLOR);
    std::string line(message);
    const int end = col + static_cast<int>(line.size()) - 1;
    if (blankTo > end) line.append(static_cast<std::size_t>(blankTo - end), ' ');
    m.printLine(line);
    m.pause(2);
}

}  // namespace finder::menu
