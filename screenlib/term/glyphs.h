// How a PC cell is shown on a given terminal: colour numbers by meaning, and
// the stand-ins for PC characters where the locale is not UTF-8.
#pragma once

namespace screenlib::term {

// The ANSI colour (0-7) of PC colour 0-7: PC 1 blue is ANSI 4, PC 4 red ANSI 1,
// PC 3 cyan ANSI 6, PC 6 brown ANSI 3.
int ansiColor(int pc);

// The terminal colour of PC foreground 0-15: the bright ones as ANSI 8-15
// where the terminal has 16 colours; else 0-7 (the caller adds bold).
int terminalForeground(int pc, bool sixteenColours);

// The terminal's own line-drawing set in terminfo's letters (acsc: 'q' is a
// horizontal line, 'l' the upper left corner ...) for a PC byte, or 0 when the
// set has nothing like it. Double lines fall back to the single ones.
char acsFallback(unsigned char byte);

// What stands for a character the terminal cannot show.
inline constexpr char kStandIn = '?';

}  // namespace screenlib::term
