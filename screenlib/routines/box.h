// BOX: an opaque framed window, single or double line.
#pragma once

#include <cstdint>

namespace screenlib {

class Machine;

// Arguments are the caller's variables: for a frame style other than 1 and 2
// the frame colour is set to the background. Rows and columns count from 1;
// the right column lies one beyond the frame.
void BOX(Machine& m, std::int16_t& activePage, std::int16_t& visiblePage, std::int16_t& clearFlag,
         std::int16_t& topRow, std::int16_t& leftCol, std::int16_t& bottomRow, std::int16_t& rightCol,
         std::int16_t& frameColor, std::int16_t& background, std::int16_t& frameStyle);

// The same, for callers that pass values they do not need back.
void BOX(Machine& m, int activePage, int visiblePage, int clearFlag, int topRow, int leftCol, int bottomRow,
         int rightCol, int frameColor, int background, int frameStyle);

// A frame by name, for the screens: BOX(m, {.top = 2, .left = 2, .bottom = 24,
// .right = 77, .line = Frame::Double, .clear = true}, frame, background).
struct Frame {
    enum Line { Single = 1, Double = 2 };
    int top, left, bottom, right;  // the right column lies one beyond the frame
    Line line = Single;
    bool clear = false;  // clear the active page first
    int activePage = 1, visiblePage = 1;
};
void BOX(Machine& m, const Frame& frame, int frameColor, int background);

}  // namespace screenlib
