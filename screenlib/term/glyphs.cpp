// PC colours and characters as a terminal shows them.
#include "screenlib/term/glyphs.h"

namespace screenlib::term {

// Translates PC colour numbers and character codes into terminal ones by fixed lookups, with no
// state. Colours give ANSI numbers, and characters give the key letters of the VT100 alternate
// character set, which show as graphics only when drawn in that set.
int ansiColor(int pc) {
    // PC colours have blue in bit 0 and red in bit 2, ANSI the reverse, so 1 becomes 4 and 6
    // becomes 3.
    static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansi[pc & 7];
}

int terminalForeground(int pc, bool sixteenColours) {
    const int base = ansiColor(pc);
    // PC 12 reduces to 4, which maps to 1, and gives 9 with sixteen colours; with eight it stays
    // 1, the same as PC 4.
    return (sixteenColours && pc >= 8) ? base + 8 : base;
}

char acsFallback(unsigned char byte) {
    switch (byte) {
    // Box drawing, single and double lines.
    case 196: case 205: return 'q';                       // ─ ═
    case 179: case 186: return 'x';                       // │ ║
    // The set has a single line weight, so double and mixed corners share the plain one: 201 and
    // 218 both give 'l'.
    case 218: case 201: case 213: case 214: return 'l';   // ┌ ╔ ╒ ╓
    case 191: case 187: case 184: case 183: return 'k';   // ┐ ╗ ╕ ╖
    case 192: case 200: case 212: case 211: return 'm';   // └ ╚ ╘ ╙
    case 217: case 188: case 190: case 189: return 'j';   // ┘ ╝ ╛ ╜
    case 195: case 204: case 198: case 199: return 't';   // ├ ╠ ╞ ╟
    case 180: case 185: case 181: case 182: return 'u';   // ┤ ╣ ╡ ╢
    case 193: case 202: case 207: case 208: return 'v';   // ┴ ╩ ╧ ╨
    case 194: case 203: case 209: case 210: return 'w';   // ┬ ╦ ╤ ╥
    case 197: case 206: case 216: case 215: return 'n';   // ┼ ╬ ╪ ╫
    // Shades, blocks and the few symbols the set has.
    case 176: case 177: case 178: return 'a';             // ░ ▒ ▓
    case 219: return '0';                                 // █
    case 248: return 'f';                                 // °
    case 241: return 'g';                                 // ±
    case 7: case 249: case 250: case 254: return '~';     // • ∙ · ■
    case 243: return 'y';                                 // ≤
    case 242: return 'z';                                 // ≥
    case 227: return '{';                                 // π
    case 156: return '}';                                 // £
    case 4: return '`';                                   // ♦
    case 24: case 30: return '-';                         // ↑ ▲
    case 25: case 31: return '.';                         // ↓ ▼
    case 26: case 16: return '+';                         // → ►
    case 27: case 17: return ',';                         // ← ◄
    // Zero tells the caller that the set has no counterpart.
    default: return 0;
    }
}

}  // namespace screenlib::term
