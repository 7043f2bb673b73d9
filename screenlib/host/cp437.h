// The PC character set shown as Unicode, and Unicode typed or written back as PC bytes.
#pragma once

#include <string>
#include <string_view>

namespace screenlib {

// The UTF-8 glyph of a PC character byte (196 is "─", 201 is "╔").
const char* cp437ToUtf8(unsigned char byte);
// The PC byte of a Unicode code point, or -1 when the set has none.
int unicodeToCp437(char32_t codePoint);
// UTF-8 text as PC bytes; characters the set lacks become `fallback`.
std::string utf8ToCp437(std::string_view text, char fallback = '?');

// True when `text` holds a control character: a byte below 32, which the
// console acts on rather than shows, and of which CR and LF end a command.
bool holdsControlCharacter(std::string_view text);

// `text` with each control character in caret form (^[ for Esc, ^M for a
// carriage return, ^J for a line feed, ^? for DEL): how a name from outside is
// shown on any stream, so that it never acts on the terminal or splits a line.
std::string caretForm(std::string_view text);

}  // namespace screenlib
