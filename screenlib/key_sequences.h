// Bytes from the terminal decoded into PC keys: characters, and character 0
// with the scan code for function and cursor keys.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "screenlib/backend.h"

namespace screenlib::term {

// PC scan codes of the keys a terminal sends as escape sequences.
namespace scan {
inline constexpr int F1 = 59;  // F1 to F10 are 59 to 68
inline constexpr int F11 = 133;
inline constexpr int F12 = 134;
inline constexpr int Home = 71;
inline constexpr int Up = 72;
inline constexpr int PgUp = 73;
inline constexpr int Left = 75;
inline constexpr int Right = 77;
inline constexpr int End = 79;
inline constexpr int Down = 80;
inline constexpr int PgDn = 81;
inline constexpr int Ins = 82;
inline constexpr int Del = 83;
inline constexpr int ShiftTab = 15;
}  // namespace scan

// The two-character key of a function or cursor key.
Key scanKey(int code);

// A pure decoder over a push-back buffer. Bytes are fed as they are read; keys
// come out as soon as they are complete. A sequence that may still grow (a
// lone Esc, an unfinished escape sequence or UTF-8 character) is held until
// more bytes come or the caller decides that none will (flush): a lone Esc is
// then the Esc key.
class KeyDecoder {
public:
    // Without `singleByte` the input is UTF-8; with it, each byte from 128 up
    // is one character of the locale's single-byte set, given as a code point
    // (0 for a byte that means nothing there).
    explicit KeyDecoder(std::function<char32_t(unsigned char)> singleByte = {});

    void feed(std::string_view bytes);
    // Resolves what is held as if no further byte belonged to it.
    void flush();
    // Moves the decoded keys to `out`, oldest first.
    void take(std::deque<Key>& out);

    bool hasKeys() const { return !keys_.empty(); }
    // Bytes are held that may begin a longer sequence.
    bool pending() const { return !buf_.empty(); }

private:
    void decode(bool final);
    // Each returns the bytes used from the front of buf_, or 0 when more are needed.
    std::size_t escape(bool final);
    std::size_t csi(bool final);
    std::size_t ss3(bool final);
    std::size_t character(bool final);
    void emitChar(char32_t codePoint);

    std::function<char32_t(unsigned char)> singleByte_;
    std::string buf_;
    std::deque<Key> keys_;
};

}  // namespace screenlib::term
