// UTF-8, the host's text: one character decoded at a time, well-formed only.
#pragma once

#include <cstddef>
#include <string_view>

namespace screenlib::utf8 {

enum class Result {
    Complete,    // a whole character
    Incomplete,  // the start of a character that more bytes would complete
    Invalid,     // the first byte begins no character here
};

struct Decoded {
    Result result;
    char32_t codePoint;  // for Complete
    std::size_t length;  // bytes used: the character's (Complete), all there are (Incomplete), 1 (Invalid)
};

// Decodes the character at the front of `bytes`. Only well-formed UTF-8 is a
// character: no overlong form, no surrogate, nothing beyond U+10FFFF, so that
// no byte string has two readings.
constexpr Decoded decode(std::string_view bytes) {
    if (bytes.empty()) return {Result::Incomplete, 0, 0};
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {Result::Complete, lead, 1};
    std::size_t length = 0;
    char32_t cp = 0;
    // The range of the second byte; later ones are always 80-BF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;   // shorter forms are overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return {Result::Invalid, 0, 1};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (k >= bytes.size()) return {Result::Incomplete, 0, bytes.size()};
        const auto b = static_cast<unsigned char>(bytes[k]);
        if (b < low || b > high) return {Result::Invalid, 0, 1};
        cp = (cp << 6) | (b & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    return {Result::Complete, cp, length};
}

// How many bytes at the end of `text` begin a character not yet complete.
constexpr std::size_t incompleteTail(std::string_view text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto c = static_cast<unsigned char>(text[text.size() - back]);
        if (c >= 0x80 && c <= 0xBF) continue;  // a continuation byte: look further back
        return decode(text.substr(text.size() - back)).result == Result::Incomplete ? back : 0;
    }
    return 0;
}

// True when all of `text` is well-formed UTF-8.
constexpr bool isValid(std::string_view text) {
    while (!text.empty()) {
        const Decoded d = decode(text);
        if (d.result != Result::Complete) return false;
        text.remove_prefix(d.length);
    }
    return true;
}

}  // namespace screenlib::utf8
