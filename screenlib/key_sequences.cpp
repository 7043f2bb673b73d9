// The terminal's key sequences (xterm, tmux/screen, the Linux console, rxvt)
// decoded into PC keys, and PC keys encoded for a program on a terminal.
#include "screenlib/key_sequences.h"

#include <cstring>

#include "screenlib/host/cp437.h"
#include "screenlib/host/utf8.h"

namespace screenlib {

namespace {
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
        std::size_t used = buf_[0] == kEsc[0] ? escape(final) : character(final);
        if (used == 0) break;
        buf_.erase(0, used);
    }
}

std::size_t KeyDecoder::escape(bool final) {
    if (buf_.size() == 1) {
        if (!final) return 0;
        keys_.push_back(kEsc);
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
    keys_.push_back(kEsc);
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
            keys_.push_back(kEsc);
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
    const utf8::Decoded d = utf8::decode(buf_);
    switch (d.result) {
    case utf8::Result::Complete: emitChar(d.codePoint); return d.length;
    case utf8::Result::Incomplete: return final ? d.length : 0;
    case utf8::Result::Invalid: break;
    }
    return 1;  // a broken character: drop its lead byte
}

void KeyDecoder::emitChar(char32_t codePoint) {
    const int b = unicodeToCp437(codePoint);
    if (b > 0) keys_.emplace_back(1, static_cast<char>(b));
}

namespace {
// xterm's sequences for the PC's cursor and function keys, which the decoder
// reads back as the same keys.
struct Encoded {
    int scan;
    const char* bytes;
};
constexpr Encoded kEncoded[] = {
    {scan::Up, "\x1b[A"},         {scan::Down, "\x1b[B"},        {scan::Right, "\x1b[C"},
    {scan::Left, "\x1b[D"},       {scan::Home, "\x1b[H"},        {scan::End, "\x1b[F"},
    {scan::Ins, "\x1b[2~"},       {scan::Del, "\x1b[3~"},        {scan::PgUp, "\x1b[5~"},
    {scan::PgDn, "\x1b[6~"},      {scan::F1, "\x1bOP"},          {scan::F1 + 1, "\x1bOQ"},
    {scan::F1 + 2, "\x1bOR"},     {scan::F1 + 3, "\x1bOS"},      {scan::F1 + 4, "\x1b[15~"},
    {scan::F1 + 5, "\x1b[17~"},   {scan::F1 + 6, "\x1b[18~"},    {scan::F1 + 7, "\x1b[19~"},
    {scan::F1 + 8, "\x1b[20~"},   {scan::F1 + 9, "\x1b[21~"},    {scan::F11, "\x1b[23~"},
    {scan::F12, "\x1b[24~"},
};
}  // namespace

std::string encodeKey(const Key& key) {
    if (key.size() == 1) {
        auto c = static_cast<unsigned char>(key[0]);
        if (key == kBackspace) return "\x7f";
        if (c < 0x80) return key;
        return cp437ToUtf8(c);
    }
    if (key.size() != 2 || key[0] != '\0') return {};
    for (const Encoded& e : kEncoded)
        if (scanKey(e.scan) == key) return e.bytes;
    return {};
}

}  // namespace screenlib
