// Lines of text read in large blocks.
#include "screenlib/host/line_reader.h"

#include <algorithm>

namespace screenlib {

void LineReader::findNul(std::size_t from) {
    const void* z = std::memchr(buf_.data() + from, '\0', len_ - from);
    nul_ = z ? static_cast<std::size_t>(static_cast<const char*>(z) - buf_.data()) : kNoNul;
}

bool LineReader::fill() {
    while (pos_ >= len_) {
        if (ended_) return false;
        refill();
    }
    return true;
}

// Moves the bytes not yet taken to the front of the buffer (which grows when
// they fill it) and reads more after them.
void LineReader::refill() {
    if (pos_ > 0) {
        const bool known = nul_ == kNoNul || nul_ >= pos_;
        std::memmove(buf_.data(), buf_.data() + pos_, len_ - pos_);
        dropped_ += pos_;
        len_ -= pos_;
        if (nul_ != kNoNul && known) nul_ -= pos_;
        pos_ = 0;
        if (!known) findNul(0);
    }
    if (len_ == buf_.size()) buf_.resize(std::max(kReadBlock, 2 * buf_.size()));
    char* into = buf_.data() + len_;
    std::size_t got = 0;
    try {
        got = pull_(into, buf_.size() - len_);
    } catch (...) {
        ended_ = true;  // a failed input is never read again and again
        throw;
    }
    if (got == 0) {
        ended_ = true;
        return;
    }
    if (nul_ == kNoNul)
        if (const void* z = std::memchr(into, '\0', got))
            nul_ = static_cast<std::size_t>(static_cast<const char*>(z) - buf_.data());
    len_ += got;
}

// A line that ends beyond the buffer or right at its end, the input's last
// line, one that is cut, or one with character 0 in it. It is handed out only
// once the line feed after its carriage return and whether anything follows
// are known, so that neither that test nor the next atEnd reads on over the
// line's bytes. A carriage return is looked for in the first maxLine_ + 1
// bytes only: when none is there the line is cut after maxLine_ of them, so
// the buffer never holds much more than that.
std::string_view LineReader::slowLine() {
    std::size_t scanned = 0;  // bytes after pos_ known to hold no carriage return
    for (;;) {
        const char* start = buf_.data() + pos_;
        const std::size_t avail = len_ - pos_;
        const std::size_t looked = std::min(avail, maxLine_ + 1);
        const void* cr = std::memchr(start + scanned, '\r', looked - scanned);
        std::size_t end = avail;   // the line is [start, start + end)
        std::size_t next = avail;  // and the next one starts at start + next
        if (cr) {
            end = static_cast<std::size_t>(static_cast<const char*>(cr) - start);
            next = end + 1;
            if (next < avail && start[next] == '\n') ++next;
        } else if (avail > maxLine_) {
            end = next = maxLine_;  // cut: the rest is the next line
        }
        if (next == avail && !ended_) {
            scanned = cr ? end : avail;
            refill();
            continue;
        }
        const std::size_t from = pos_;
        pos_ += next;
        if (nul_ < from) findNul(from);
        if (nul_ >= from + end) return {start, end};
        line_.clear();
        for (const char* p = start; p < start + end; ++p)
            if (*p != '\0') line_.push_back(*p);
        return line_;
    }
}

}  // namespace screenlib
