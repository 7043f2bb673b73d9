// PC cells mapped to the terminal's colours and line-drawing glyphs.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "screenlib/term/glyphs.h"

namespace {

// Checks two pure lookups against fixed tables: PC colour to ANSI number, with and without bright
// colours, and PC line-drawing byte to its letter in the terminal's alternate character set.
TEST(TerminalGlyphs, ColoursByMeaning) {
    using screenlib::term::terminalForeground;
    // PC order black blue green cyan red magenta brown grey, as ANSI numbers.
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    // Without bright colours the number keeps its low three bits: PC 12 gives 9, and 9 & 7 = 1,
    // the same as PC 4.
    for (int pc = 0; pc < 16; ++pc) {
        EXPECT_EQ(terminalForeground(pc, true), expected[pc]) << pc;
        EXPECT_EQ(terminalForeground(pc, false), expected[pc] & 7) << pc;
        if (pc < 8) {
            EXPECT_EQ(screenlib::term::ansiColor(pc), expected[pc]) << pc;
        }
    }
}

TEST(TerminalGlyphs, LineDrawingFallsBackToTheTerminalsSet) {
    using screenlib::term::acsFallback;
    // Single and double lines share a letter, as 196 and 205 do; 0 means the byte has no fallback.
    const std::vector<std::pair<int, char>> table = {
        {196, 'q'}, {205, 'q'}, {179, 'x'}, {186, 'x'}, {218, 'l'}, {201, 'l'}, {191, 'k'}, {187, 'k'},
        {192, 'm'}, {200, 'm'}, {217, 'j'}, {188, 'j'}, {195, 't'}, {204, 't'}, {180, 'u'}, {185, 'u'},
        {193, 'v'}, {202, 'v'}, {194, 'w'}, {203, 'w'}, {197, 'n'}, {206, 'n'}, {219, '0'}, {177, 'a'},
        {'A', 0}, {130, 0}, {1, 0}};
    for (auto [byte, letter] : table) EXPECT_EQ(acsFallback(static_cast<unsigned char>(byte)), letter) << byte;
}

}  // namespace
