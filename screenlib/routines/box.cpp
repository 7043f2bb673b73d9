// BOX: the framed window of every screen of both programs.
#include "screenlib/routines/box.h"

#include <string>

#include "screenlib/host/errors.h"
#include "screenlib/machine.h"

namespace screenlib {

namespace {
// The frame characters of the last call with style 1 or 2; character 0 before.
struct FrameChars {
    char h = 0, v = 0, tl = 0, tr = 0, bl = 0, br = 0;
};
FrameChars g_frame;
}  // namespace

// A style other than 1 or 2 keeps the characters of the previous call and draws them in the
// background colour, so the border does not show while the window still covers what lay there.
void BOX(Machine& m, std::int16_t& activePage, std::int16_t& visiblePage, std::int16_t& clearFlag,
         std::int16_t& topRow, std::int16_t& leftCol, std::int16_t& bottomRow, std::int16_t& rightCol,
         std::int16_t& frameColor, std::int16_t& background, std::int16_t& frameStyle) {
    if (frameStyle == 1)
        g_frame = {'\xC4', '\xB3', '\xDA', '\xBF', '\xC0', '\xD9'};
    else if (frameStyle == 2)
        g_frame = {'\xCD', '\xBA', '\xC9', '\xBB', '\xC8', '\xBC'};
    else
        frameColor = background;

    m.screenPages(activePage, visiblePage);
    // Zero asks for the clear. It comes after the page choice and before the new colours are set.
    if (clearFlag == 0) m.cls();
    m.color(frameColor, background);

    // Left 10 and right 79 give 67 inner columns, so the frame fills columns 10 to 78. A
    // difference of 2 leaves just the two borders; a smaller one raises the error, with pages,
    // clear and colours already applied.
    const int inner = rightCol - leftCol - 2;
    if (inner < 0) {
        m.raise(err::IllegalFunctionCall);
        return;
    }
    const std::string run(static_cast<std::size_t>(inner), g_frame.h);
    m.locate(topRow, leftCol);
    m.printLine(std::string(1, g_frame.tl) + run + g_frame.tr);
    const std::string middle = std::string(1, g_frame.v) + std::string(static_cast<std::size_t>(inner), ' ') + g_frame.v;
    // Top 11 and bottom 20 give rows 12 to 19.
    for (int r = topRow + 1; r <= bottomRow - 1; ++r) {
        m.locate(r, leftCol);
        m.printLine(middle);
    }
    m.locate(bottomRow, leftCol);
    m.printLine(std::string(1, g_frame.bl) + run + g_frame.br);
}

// The 16-bit locals select the overload taking references and absorb the frame colour it may write
// back.
void BOX(Machine& m, int activePage, int visiblePage, int clearFlag, int topRow, int leftCol, int bottomRow,
         int rightCol, int frameColor, int background, int frameStyle) {
    auto s = [](int v) { return static_cast<std::int16_t>(v); };
    std::int16_t a = s(activePage), v = s(visiblePage), c = s(clearFlag), t = s(topRow), l = s(leftCol),
                 b = s(bottomRow), r = s(rightCol), f = s(frameColor), bg = s(background), st = s(frameStyle);
    BOX(m, a, v, c, t, l, b, r, f, bg, st);
}

void BOX(Machine& m, const Frame& frame, int frameColor, int background) {
    BOX(m, frame.activePage, frame.visiblePage, frame.clear ? 0 : 1, frame.top, frame.left, frame.bottom, frame.right,
        frameColor, background, frame.line);
}

}  // namespace screenlib
