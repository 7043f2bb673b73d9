// Drawing helpers shared by the finder's small menus and the Change menu.
#pragma once

#include <initializer_list>
#include <string_view>

#include "finder/settings.h"
#include "screenlib/box.h"
#include "screenlib/machine.h"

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
// seconds or a key, which stays waiting for the menu drawn again.
inline void refuse(screenlib::Machine& m, const Settings& s, int row, int col, std::string_view message) {
    m.locate(row, col);
    m.color(s.ALARMCOLOR);
    m.printLine(message);
    m.pause(2);
}

}  // namespace finder::menu
