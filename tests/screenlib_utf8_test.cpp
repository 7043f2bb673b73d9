// UTF-8 decoded one character at a time, well-formed only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screenlib/host/utf8.h"

namespace {

using screenlib::utf8::Result;

// Checks the UTF-8 decoder against a table of byte strings, then the two helpers that judge whole
// strings. The table covers the lowest and highest values of the encoded lengths and the forms the
// standard forbids. It keeps apart input that is merely cut off, which more bytes could complete,
// and input that no further byte could mend.
TEST(Utf8, DecodesWellFormedCharactersOnly) {
    struct Case {
        const char* what;
        std::string bytes;
        Result result;
        char32_t codePoint;
        std::size_t length;
    };
    // A complete result gives the length of the character, an incomplete one the bytes present so
    // far, an invalid one 1. For example C3 A9 gives 3 * 64 + 0x29 = 0xE9, and the x after it is
    // not counted. The literal before the last A is split because a hex escape would take the A as
    // another digit.
    const std::vector<Case> cases = {
        {"ASCII", "A", Result::Complete, 'A', 1},
        {"two bytes, lowest", "\xc2\x80", Result::Complete, 0x80, 2},
        {"two bytes", "\xc3\xa9x", Result::Complete, 0xE9, 2},
        {"three bytes", "\xe2\x95\x94", Result::Complete, 0x2554, 3},
        {"three bytes, lowest", "\xe0\xa0\x80", Result::Complete, 0x800, 3},
        {"four bytes", "\xf0\x9f\x98\x80", Result::Complete, 0x1F600, 4},
        {"the last code point", "\xf4\x8f\xbf\xbf", Result::Complete, 0x10FFFF, 4},
        {"cut off after the lead", "\xe2", Result::Incomplete, 0, 1},
        {"cut off after two of four", "\xf0\x9f", Result::Incomplete, 0, 2},
        {"a continuation byte first", "\x80", Result::Invalid, 0, 1},
        {"a byte that is never UTF-8", "\xff", Result::Invalid, 0, 1},
        {"overlong two bytes", "\xc0\xaf", Result::Invalid, 0, 1},
        {"overlong three bytes", "\xe0\x80\xaf", Result::Invalid, 0, 1},
        {"overlong four bytes", "\xf0\x80\x80\xaf", Result::Invalid, 0, 1},
        {"a surrogate", "\xed\xa0\x80", Result::Invalid, 0, 1},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", Result::Invalid, 0, 1},
        {"a lead byte beyond F4", "\xf5\x80\x80\x80", Result::Invalid, 0, 1},
        {"a character broken by ASCII", "\xe2\x95" "A", Result::Invalid, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto d = screenlib::utf8::decode(c.bytes);
        EXPECT_EQ(d.result, c.result);
        EXPECT_EQ(d.length, c.length);
        // The code point is compared for complete characters only; the zeros in the other rows are
        // fillers.
        if (c.result == Result::Complete) {
            EXPECT_EQ(d.codePoint, c.codePoint);
        }
    }
}

TEST(Utf8, IncompleteTailAndValidity) {
    using screenlib::utf8::incompleteTail;
    using screenlib::utf8::isValid;
    // The tail is the number of bytes at the end that begin a character still unfinished: E2 95
    // lacks one of its three bytes, so 2 are held.
    EXPECT_EQ(incompleteTail("ab"), 0u);
    EXPECT_EQ(incompleteTail("a\xc3"), 1u);
    EXPECT_EQ(incompleteTail("a\xe2\x95"), 2u);
    EXPECT_EQ(incompleteTail("\xf0\x9f\x98"), 3u);
    EXPECT_EQ(incompleteTail("\xe2\x95\x94"), 0u) << "complete";
    EXPECT_EQ(incompleteTail("a\xc0"), 0u) << "a lead that begins nothing is not held";
    EXPECT_EQ(incompleteTail("a\x80"), 0u) << "a stray continuation byte";
    EXPECT_TRUE(isValid(""));
    EXPECT_TRUE(isValid("caf\xc3\xa9 \xe2\x95\x94"));
    EXPECT_FALSE(isValid("caf\xc3"));
    EXPECT_FALSE(isValid("\xc0\xaf"));
    EXPECT_FALSE(isValid("\x82\xc9"));  // PC bytes
}

}  // namespace
