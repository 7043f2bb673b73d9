// The PC character set: each byte as UTF-8, and the way back.
#include "screenlib/host/cp437.h"

#include <unordered_map>

#include "screenlib/host/utf8.h"

namespace screenlib {

namespace {
// Glyphs of bytes 0-255 as the PC shows them; byte 0 shows as a blank.
// Written as the glyphs themselves, so that a wrong one shows; 255 is the
// no-break space, written as its code point so that it cannot pass for a blank.
constexpr const char* kUtf8[256] = {
    /* 00 */ " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    /* 10 */ "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    /* 20 */ " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    /* 30 */ "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    /* 40 */ "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    /* 50 */ "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    /* 60 */ "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    /* 70 */ "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    /* 80 */ "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    /* 90 */ "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    /* A0 */ "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    /* B0 */ "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    /* C0 */ "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    /* D0 */ "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    /* E0 */ "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    /* F0 */ "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
};
}  // namespace

const char* cp437ToUtf8(unsigned char byte) { return kUtf8[byte]; }

int unicodeToCp437(char32_t cp) {
    static const std::unordered_map<char32_t, int> reverse = [] {
        std::unordered_map<char32_t, int> m;
        for (int b = 255; b >= 1; --b) {
            m[utf8::decode(kUtf8[b]).codePoint] = b;
        }
        // Control bytes are typed and written as themselves, not as their glyphs.
        for (int b = 1; b < 32; ++b) m[static_cast<char32_t>(b)] = b;
        m[0x7F] = 0x7F;
        return m;
    }();
    auto it = reverse.find(cp);
    return it == reverse.end() ? -1 : it->second;
}

std::string utf8ToCp437(std::string_view text, char fallback) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const utf8::Decoded d = utf8::decode(text);
        int b = d.result == utf8::Result::Complete ? unicodeToCp437(d.codePoint) : -1;
        out.push_back(b < 0 ? fallback : static_cast<char>(b));
        // A broken byte is one fallback; a character cut off at the end, one for all of it.
        text.remove_prefix(d.length);
    }
    return out;
}

bool holdsControlCharacter(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32) return true;
    return false;
}

std::string caretForm(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) {
            shown.push_back('^');
            shown.push_back(u == 127 ? '?' : static_cast<char>(u + 64));
        } else {
            shown.push_back(c);
        }
    }
    return shown;
}

}  // namespace screenlib
