// The message search over the lines of a saved-messages file: the three-line
// window, the header recognition of both reader formats and the copy of the
// matched message. Kept apart from the screens so that it can be driven by any
// line source and any message sink.
#pragma once

#include <string>
#include <string_view>

#include "messages/reader_format.h"
#include "screenlib/host/line_source.h"

namespace messages {

// 5 blanks with the requested number laid over them from position 1; a longer
// requested number is cut to 5 characters.
std::string wantedNumber(std::string_view requested);

// The number column of a header line: the characters from `column` (counted
// from 1) on, at most 5, filled with blanks to 5.
std::string numberAt(std::string_view line, std::size_t column);

// Where a matched message goes: start once, then each line but the last, then
// the last line once.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void start() = 0;
    virtual void line(const std::string& text) = 0;
    virtual void end(const std::string& text) = 0;
};

enum class ScanResult {
    ShortFile,  // fewer than three lines: nothing to report
    NotFound,   // no header carries the wanted number
    Found,      // the first matching message went to the sink
};

// An OLX header: its marker in window line 2, the number in window line 3. A
// BlueWave header: its marker in window line 1, the number in window line 2.
// Reads `in` once from the top, holding no more than the window; copies the
// first message whose number equals `wanted` (5 characters) to `out`.
ScanResult findMessage(screenlib::LineSource& in, std::string_view wanted, MessageSink& out);

}  // namespace messages
