// A child program's output bytes filtered into what the teletype shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screenlib/teletype_decoder.h"

namespace {

using namespace std::string_literals;

// Feeds a child's output to TeletypeDecoder in one or more reads and compares the joined results.
// Escape sequences vanish, UTF-8 turns into single PC bytes, and what cannot be converted shows as
// a question mark.
TEST(TeletypeDecoder, EscapesAreDroppedAndUtf8BecomesPcBytes) {
    struct Case {
        const char* what;
        std::vector<std::string> feeds;  // one read of the child's output each
        std::string shown;               // all that comes out, in order
    };
    // The s suffix keeps the NUL inside its string, which a plain literal would end there. Each
    // byte that cannot belong to a character gives its own question mark, so the overlong pair c0
    // af gives two, while a whole or cut-off character gives one.
    const std::vector<Case> cases = {
        {"plain text", {"abc"}, "abc"},
        {"control bytes pass, NUL and DEL do not", {"a\r\n\b\x07\t\x0c\x00\x7f" "b"s}, "a\r\n\b\x07\t\x0c" "b"},
        {"a colour sequence", {"\x1b[1;31mred\x1b[0m"}, "red"},
        {"a CSI cut between reads", {"x\x1b[3", "1mred"}, "xred"},
        {"Esc inside a CSI starts a new escape", {"\x1b[1\x1b[2Jok"}, "ok"},
        {"an OSC title ended by BEL", {"\x1b]0;title\x07" "done"}, "done"},
        {"an OSC ended by ESC backslash", {"\x1b]2;t\x1b\\done"}, "done"},
        {"DCS, SOS, PM and APC strings", {"\x1bPq\x07" "a\x1bXs\x07" "b\x1b^p\x07" "c\x1b_a\x07" "d"}, "abcd"},
        {"an escape with an intermediate byte", {"\x1b(Bok"}, "ok"},
        {"a two-byte escape", {"\x1b" "7ok"}, "ok"},
        {"UTF-8 that the PC set has", {"\xc3\xa9\xe2\x95\x94\xc2\xa0"}, "\x82\xc9\xff"},
        {"UTF-8 it lacks", {"\xe2\x82\xac" "b"}, "?b"},
        {"a character split between reads", {"\xe2", "\x94", "\x80 "}, "\xc4 "},
        {"a four-byte character split", {"\xf0\x9f", "\x98\x80"}, "?"},
        {"a broken byte", {"a\xff" "b\x80" "c"}, "a?b?c"},
        {"an overlong form is no character", {"\xc0\xaf"}, "??"},
        {"a control byte ends a cut-off character", {"\xe2\x94\n"}, "?\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new decoder for each case, since it keeps unfinished sequences between feeds: e2, 94
        // and 80 in three reads must still become one c4.
        screenlib::TeletypeDecoder d;
        std::string out;
        for (const std::string& f : c.feeds) out += d.feed(f);
        EXPECT_EQ(out, c.shown);
    }
}

}  // namespace
