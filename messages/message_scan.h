// The message search over the lines of a saved-messages file: the three-line
// window, the header recognition of both reader formats and the copy of the
// matched message. Kept apart from the screens so that it can be driven by any
// line source and any message sink.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What the scan reads of a line to find headers and message ends: whether it
// is a marker line of either layout.
struct LineMarks {
    bool olx = false, blueWave = false;
};
LineMarks marksOf(std::string_view line);

// The header that a window shows: OLX when window line 2 is its marker line,
// else BlueWave when window line 1 is; none otherwise.
std::optional<ReaderFormat> windowHeader(LineMarks w1, LineMarks w2);

// Whether a message of `format` ends with a line, from the two lines after it
// (none where the text has ended): any message ends before a BlueWave marker
// line, an OLX one also two lines before an OLX marker line (the line just
// above it is the next message's first); the text's last line ends every message.
bool messageEndsAt(ReaderFormat format, std::optional<LineMarks> next, std::optional<LineMarks> afterNext);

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

// One message of a text as the scan copies it when its header's number is
// asked for: from its first line to its last, line ends included.
struct MessageSpan {
    ReaderFormat format;
    std::uint64_t markerLine;      // the header's marker line, counted from 0
    std::uint64_t offset, length;  // its bytes in the text
    std::string number;            // the header's number column, 5 characters
    std::string lines;             // with keepText: its lines, each ended by a line feed
    bool cut = false;              // lines holds only the first keepText bytes
    // False for the one message the scan never finds: an OLX header whose
    // marker is the text's first line (no line stands before it in the
    // window). Its message is taken from the marker line on, by the same rules.
    bool scanFinds = true;
};

// Every message of a text found in one pass, each header's message as
// findMessage would copy it (so a BlueWave message runs on over OLX headers
// inside it, and those messages are found too). Fed the text's lines in order
// with their places; each message goes to `done` once its last line is known,
// so in the order in which messages end. Holds two lines and the messages open.
class MessageWalk {
public:
    using Done = std::function<void(MessageSpan&)>;
    // With keepText above 0, each message's lines are kept for `done`, at most
    // that many bytes of them.
    explicit MessageWalk(Done done, std::size_t keepText = 0) : done_(std::move(done)), keep_(keepText) {}

    // The next line: its text without the line end, where it starts and where
    // the line after it starts.
    void line(std::string_view text, std::uint64_t start, std::uint64_t next);
    // The text has ended: the messages still open end.
    void end();

private:
    struct Seen {
        LineMarks marks;
        std::uint64_t start = 0, next = 0;
        std::string text;            // with keepText
        std::string blueWaveNumber;  // after a BlueWave marker line: its number column
    };
    struct Open {
        MessageSpan span;
        std::uint64_t firstEnd;  // the first line that may be its last: the one after its first
    };
    void append(Open& o, const Seen& line);
    void finish(Open& o, std::uint64_t endOffset);

    Done done_;
    std::size_t keep_;
    std::uint64_t count_ = 0;  // lines seen
    Seen back2_, back1_;       // the two lines before the newest
    std::vector<Open> open_;
};

}  // namespace messages
