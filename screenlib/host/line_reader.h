// Lines of text read in large blocks, by the line rules of the file layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "screenlib/host/errors.h"
#include "screenlib/host/line_source.h"

namespace screenlib {

// A line ends at a carriage return, which is dropped with a line feed right
// after it; a line feed alone stays in the line; character 0 is dropped; the
// end of the input ends the last line. A line is at most kMaxLine bytes of the
// input (character 0 counted): one that runs on longer is cut there, and the
// rest is handed on as further lines by the same rule, so that memory stays
// bounded whatever the input (a carriage return right after kMaxLine bytes
// still ends that line). The input is read kReadBlock bytes at a time (a
// longer line makes the buffer larger, up to about twice kMaxLine), and a
// line is handed out as a view into the buffer wherever it can be, so that
// passing over a line costs no more than finding its end.
class LineReader final : public LineSource {
public:
    static constexpr std::size_t kReadBlock = 256 * 1024;
    // Far above any header or text line of a saved-messages file or an import
    // file, and small beside the memory of any machine.
    static constexpr std::size_t kMaxLine = 1024 * 1024;
    // Puts up to `room` bytes at `into` and returns how many, 0 at the end of
    // the input. What it throws reaches the reader's caller, and the input
    // counts as ended from then on.
    using Pull = std::function<std::size_t(char* into, std::size_t room)>;

    // `maxLine` (at least 1) stands in for kMaxLine where a test wants short lines cut.
    explicit LineReader(Pull pull, std::size_t maxLine = kMaxLine) : pull_(std::move(pull)), maxLine_(maxLine) {}

    // True when no byte is left.
    bool atEnd() override { return pos_ >= len_ && !fill(); }

    // The next line; error 62 when nothing is left. The view stays good until
    // the next line or byte is read; asking atEnd in between keeps it.
    std::string_view nextLine() override {
        if (atEnd()) throw HostError{err::InputPastEnd};
        const char* start = buf_.data() + pos_;
        const std::size_t avail = len_ - pos_;
        if (const void* cr = std::memchr(start, '\r', avail)) {
            const auto end = static_cast<std::size_t>(static_cast<const char*>(cr) - start);
            std::size_t next = end + 1;
            if (next < avail && start[next] == '\n') ++next;
            // What follows the line is in the buffer, the line is not cut, and
            // it holds no character 0.
            if (next < avail && end <= maxLine_ && nul_ >= pos_ + end) {
                pos_ += next;
                return {start, end};
            }
        }
        return slowLine();
    }

    // The bytes of the input taken so far: where the next line starts. A line
    // is handed out with its line end, so after nextLine() this is where the
    // line's carriage return and line feed end.
    std::uint64_t offset() const { return dropped_ + pos_; }

    // Byte by byte, for readers of another shape: the next byte, or -1 at the
    // end; take() passes over the byte that peek() gave.
    int peek() { return pos_ < len_ || fill() ? static_cast<unsigned char>(buf_[pos_]) : -1; }
    void take() { ++pos_; }

private:
    static constexpr std::size_t kNoNul = std::string::npos;

    bool fill();
    void refill();
    std::string_view slowLine();
    void findNul(std::size_t from);

    Pull pull_;
    std::size_t maxLine_;
    std::string buf_;  // the bytes read and not yet taken are buf_[pos_, len_)
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    std::uint64_t dropped_ = 0;  // bytes taken and moved out of the buffer
    bool ended_ = false;  // nothing to read beyond the buffer
    // The first character 0 at or after pos_, or kNoNul when there is none
    // before len_; an index below pos_ (bytes taken one by one) is not known.
    std::size_t nul_ = kNoNul;
    std::string line_;  // the last line that held character 0, without it
};

}  // namespace screenlib
