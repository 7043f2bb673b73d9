// A terminal's key sequences: the bytes a terminal sends decoded into PC keys,
// and a PC key encoded as the bytes a program on a terminal reads for it.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "screenlib/keys.h"

namespace screenlib {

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

// What a program on a terminal reads for a PC key: ordinary characters as
// themselves (those beyond ASCII in UTF-8), Backspace as the terminal's erase
// character, cursor and function keys as the usual terminal sequences; empty
// for a key that has none.
std::string encodeKey(const Key& key);

}  // namespace screenlib
