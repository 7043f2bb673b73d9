// The finder's menus drawn from data: key lines, the small menus over the main
// menu, and the refusal of a wrong key.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "finder/settings.h"
#include "screenlib/machine.h"
#include "screenlib/routines/box.h"
#include "screenlib/routines/text.h"

namespace finder {

// A key line: the key in the highlight colour, its meaning after it in the normal one.
using screenlib::KeyLine;
inline void drawKeyLines(screenlib::Machine& m, const Settings& s, std::initializer_list<KeyLine> lines) {
    screenlib::drawKeyLines(m, s.HICOLOR, s.FGCOLOR, lines);
}

// A menu over the main menu: a single-line frame in the highlight colour on
// page 1 without clearing, the caption in the frame colour, then its key lines.
struct MenuScreen {
    screenlib::Frame frame;
    int captionRow, captionCol;
    std::string_view caption;
};

inline void drawMenu(screenlib::Machine& m, const Settings& s, const MenuScreen& menu,
                     std::initializer_list<KeyLine> lines) {
    screenlib::BOX(m, menu.frame, s.HICOLOR, s.BGCOLOR);
    m.locate(menu.captionRow, menu.captionCol);
    m.print(menu.caption);
    drawKeyLines(m, s, lines);
}

// A refused key: the message in the alarm colour with a line end, then 2
// seconds or a key, which stays waiting for the menu drawn again. A message
// written over a longer line of the menu blanks the rest of that line up to
// column `blankTo`, the frame's inner edge, so that no tail of it shows.
inline void refuseKey(screenlib::Machine& m, const Settings& s, int row, int col, std::string_view message,
                      int blankTo = 0) {
    m.locate(row, col);
    m.color(s.ALARMCOLOR);
    std::string line(message);
    const int end = col + static_cast<int>(line.size()) - 1;
    if (blankTo > end) line.append(static_cast<std::size_t>(blankTo - end), ' ');
    m.printLine(line);
    m.pause(2);
}

}  // namespace finder
