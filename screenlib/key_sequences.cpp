// The terminal's key sequences (xterm, tmux/screen, the Linux console, rxvt)
// decoded into PC keys.
#include "screenlib/key_sequences.h"

#include <cstring>

#include "screenlib/host/cp437.h"

namespace screenlib::term {

namespace {
constexpr char kEsc = '\x1b';
// The largest number a parameter of an escape sequence may hold: far above any
// key or modifier number, far below what an int holds.
constexpr int kMaxParam = 65535;

// The scan code the PC gives for Alt and a letter or digit (0 if none).
int altScan(unsigned char c) {
    static constexpr const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr int firsts[] = {16, 30, 44};
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    for (int r = 0; r < 3; ++r)
        if (const char* p = std::strchr(rows[r], c); p && c != 0) return firsts[r] + static_cast<int>(p - rows[r]);
    if (c >= '1' && c <= '9') return 120 + (c - '1');
    if (c == '0') return 129;
    return 0;
}

// The key of "ESC [ n ~" (and rxvt's "ESC [ n ^" for the Ctrl variants).
int tildeScan(int n) {
    switch (n) {
    case 1: case 7: return scan::Home;
    case 2: return scan::Ins;
    case 3: return scan::Del;
    case 4: case 8: return scan::End;
    case 5: return scan::PgUp;
    case 6: return scan::PgDn;
    case 11: case 12: case 13: case 14: case 15: return scan::F1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return scan::F1 + 5 + (n - 17);
    case 23: return scan::F11;
    case 24: return scan::F12;
    default: return 0;
    }
}

// The key named by the last byte of "ESC [ ... X" or "ESC O X" (modifiers are
// not told apart: Shift-Up is Up, as on the PC).
int letterScan(char final) {
    switch (final) {
    case 'A': return scan::Up;
    case 'B': return scan::Down;
    case 'C': return scan::Right;
    case 'D': return scan::Left;
    case 'H': return scan::Home;
    case 'F': return scan::End;
    case 'P': case 'Q': case 'R': case 'S': return scan::F1 + (final - 'P');
    case 'Z': return scan::ShiftTab;
    default: return 0;
    }
}

bool isParam(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool isFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
}  // namespace

Key scanKey(int code) { return Key{'\0', static_cast<char>(code)}; }

KeyDecoder::KeyDecoder(std::function<char32_t(unsigned char)> singleByte)
    : singleByte_(std::move(singleByte)) {}

void KeyDecoder::feed(std::string_view bytes) {
    buf_.append(bytes);
    decode(false);
}

void KeyDecoder::flush() { decode(true); }

void KeyDecoder::take(std::deque<Key>& out) {
    for (auto& k : keys_) out.push_back(std::move(k));
    keys_.clear();
}

void KeyDecoder::decode(bool final) {
    while (!buf_.empty()) {
        std::size_t used = buf_[0] == kEsc ? escape(final) : character(final);
        if (used == 0) break;
        buf_.erase(0, used);
    }
}

std::size_t KeyDecoder::escape(bool final) {
    if (buf_.size() == 1) {
        if (!final) return 0;
        keys_.emplace_back(1, kEsc);
        return 1;
    }
    const unsigned char next = static_cast<unsigned char>(buf_[1]);
    if (next == '[') return csi(final);
    if (next == 'O') return ss3(final);
    if (int code = altScan(next)) {
        keys_.push_back(scanKey(code));
        return 2;
    }
    // Esc followed by something that begins no sequence: Esc, then that.
    keys_.emplace_back(1, kEsc);
    return 1;
}

std::size_t KeyDecoder::csi(bool final) {
    const std::size_t size = buf_.size();
    // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
    if (size > 2 && buf_[2] == '[') {
        if (size < 4) return final ? size : 0;
        const char c = buf_[3];
        if (c >= 'A' && c <= 'E') keys_.push_back(scanKey(scan::F1 + (c - 'A')));
        return 4;
    }
    std::size_t i = 2;
    while (i < size && isParam(static_cast<unsigned char>(buf_[i]))) ++i;
    while (i < size && isIntermediate(static_cast<unsigned char>(buf_[i]))) ++i;
    if (i == size) {
        if (!final) return 0;
        if (size == 2) {  // Esc and "[" typed on their own
            keys_.emplace_back(1, kEsc);
            return 1;
        }
        return size;  // a cut-off sequence means nothing
    }
    const unsigned char last = static_cast<unsigned char>(buf_[i]);
    if (!isFinal(last)) return i;  // malformed: drop it, the byte after starts anew
    // Private sequences (reports, mouse) begin with < = > ?; none is a key.
    const unsigned char first = static_cast<unsigned char>(buf_[2]);
    if (first >= 0x3C && first <= 0x3F) return i + 1;
    // The parameters are numbers between other bytes (";" mostly). The first
    // names the key; the others (modifiers) are not told apart. A number beyond
    // any a terminal sends makes the sequence an unknown one: cut off or wrapped,
    // it could name a real key.
    int n = 0;
    int param = 0;
    bool inFirst = true;
    for (std::size_t k = 2; k < i; ++k) {
        const char c = buf_[k];
        if (c < '0' || c > '9') {
            inFirst = false;
            param = 0;
            continue;
        }
        param = param * 10 + (c - '0');
        if (param > kMaxParam) return i + 1;
        if (inFirst) n = param;
    }
    int code = 0;
    if (last == '~' || last == '^') code = tildeScan(n);
    else code = letterScan(static_cast<char>(last));
    if (code) keys_.push_back(scanKey(code));
    return i + 1;
}

std::size_t KeyDecoder::ss3(bool final) {
    const std::size_t size = buf_.size();
    if (size == 2) {
        if (!final) return 0;
        keys_.push_back(scanKey(altScan('O')));  // Alt-O
        return 2;
    }
    std::size_t i = 2;
    while (i < size && ((buf_[i] >= '0' && buf_[i] <= '9') || buf_[i] == ';')) ++i;
    if (i == size) return final ? size : 0;
    const char last = buf_[i];
    if (last == 'M') {
        keys_.emplace_back(1, '\r');  // keypad Enter
    } else if (last >= 'j' && last <= 'y') {
        // The keypad in application mode: * + , - . / and the digits.
        static constexpr char pad[] = "*+,-./0123456789";
        keys_.emplace_back(1, pad[last - 'j']);
    } else if (int code = letterScan(last)) {
        keys_.push_back(scanKey(code));
    }
    return i + 1;
}

std::size_t KeyDecoder::character(bool final) {
    const unsigned char c = static_cast<unsigned char>(buf_[0]);
    if (c < 0x80) {
        if (c == 0x7F) keys_.emplace_back(1, '\b');        // Backspace as most terminals send it
        else if (c == 0) keys_.push_back(scanKey(3));      // Ctrl-@, as the PC gives it
        else keys_.emplace_back(1, static_cast<char>(c));
        return 1;
    }
    if (singleByte_) {
        if (char32_t cp = singleByte_(c)) emitChar(cp);
        return 1;
    }
    std::size_t len;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
    else return 1;  // not a UTF-8 lead byte
    const std::size_t avail = std::min(len, buf_.size());
    for (std::size_t k = 1; k < avail; ++k) {
        const unsigned char b = static_cast<unsigned char>(buf_[k]);
        if ((b & 0xC0) != 0x80) return 1;  // broken character: drop its lead byte
        cp = (cp << 6) | (b & 0x3F);
    }
    if (avail < len) return final ? avail : 0;
    emitChar(cp);
    return len;
}

void KeyDecoder::emitChar(char32_t codePoint) {
    const int b = unicodeToCp437(codePoint);
    if (b > 0) keys_.emplace_back(1, static_cast<char>(b));
}

}  // namespace screenlib::term
