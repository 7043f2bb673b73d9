// The message search: the window scan and the copy of the matched message.
#include "messages/message_scan.h"

#include <algorithm>
#include <utility>


namespace messages {

std::string wantedNumber(std::string_view requested) {
    std::string wanted(kNumberWidth, ' ');
    wanted.replace(0, std::min(requested.size(), kNumberWidth), requested.substr(0, kNumberWidth));
    return wanted;
}

std::string numberAt(std::string_view line, std::size_t column) {
    std::string found;
    if (line.size() >= column) found = line.substr(column - 1, kNumberWidth);
    found.resize(kNumberWidth, ' ');
    return found;
}

ScanResult findMessage(screenlib::LineSource& in, std::string_view wanted, MessageSink& out) {
    using enum ReaderFormat;
    // Window lines 1 (oldest) to 3 (newest). The spill line receives window line 1
    // at every advance; its buffer is then reused for the next line read.
    std::string w1, w2, w3, spill;
    for (std::string* slot : {&w1, &w2, &w3}) {
        if (in.atEnd()) return ScanResult::ShortFile;
        slot->assign(in.nextLine());
    }
    auto advance = [&] {
        std::swap(spill, w1);
        std::swap(w1, w2);
        std::swap(w2, w3);
    };

    ReaderFormat format;
    for (;;) {
        const auto header = windowHeader(marksOf(w1), marksOf(w2));
        if (header && numberAt(*header == Olx ? w3 : w2, numberColumn(*header)) == wanted) {
            format = *header;
            break;
        }
        advance();
        if (in.atEnd()) return ScanResult::NotFound;
        w3.assign(in.nextLine());
    }

    // The copy. `held` counts the window lines that hold lines of the file: 3
    // until the file ends, then the window drains, so that the lines after the
    // last one read are still written unless they begin a following header.
    out.start();
    int held = 3;
    for (;;) {
        if (held == 1) break;
        out.line(w1);
        advance();
        if (held == 3 && !in.atEnd())
            w3.assign(in.nextLine());
        else
            --held;
        const auto next = held >= 2 ? std::optional(marksOf(w2)) : std::nullopt;
        const auto afterNext = held == 3 ? std::optional(marksOf(w3)) : std::nullopt;
        if (messageEndsAt(format, next, afterNext)) break;
    }
    out.end(w1);
    return ScanResult::Found;
}

LineMarks marksOf(std::string_view line) {
    return {isMarkerLine(line, ReaderFormat::Olx), isMarkerLine(line, ReaderFormat::BlueWave)};
}

std::optional<ReaderFormat> windowHeader(LineMarks w1, LineMarks w2) {
    if (w2.olx) return ReaderFormat::Olx;
    if (w1.blueWave) return ReaderFormat::BlueWave;
    return std::nullopt;
}

bool messageEndsAt(ReaderFormat format, std::optional<LineMarks> next, std::optional<LineMarks> afterNext) {
    if (!next) return true;
    return next->blueWave || (format == ReaderFormat::Olx && afterNext && afterNext->olx);
}

void MessageWalk::append(Open& o, const Seen& line) {
    if (keep_ == 0 || o.span.cut) return;
    std::string& lines = o.span.lines;
    if (lines.size() + line.text.size() + 1 > keep_) {
        lines.append(line.text, 0, keep_ - std::min(keep_, lines.size()));
        o.span.cut = true;
        return;
    }
    lines += line.text;
    lines += '\n';
}

void MessageWalk::finish(Open& o, std::uint64_t endOffset) {
    o.span.length = endOffset - o.span.offset;
    done_(o.span);
}

// Line n completes the window of lines n-2, n-1 and n, which may show a header
// whose message starts at line n-2. Every open message holds its lines before
// line n-2; line n-2 is its line too, and it may be its last, which line n-1
// and line n tell.
void MessageWalk::line(std::string_view text, std::uint64_t start, std::uint64_t next) {
    using enum ReaderFormat;
    Seen cur{marksOf(text), start, next, keep_ ? std::string(text) : std::string(), {}};
    if (count_ >= 1 && back1_.marks.blueWave) cur.blueWaveNumber = numberAt(text, numberColumn(BlueWave));
    if (count_ == 1 && back1_.marks.olx) {
        // The header of the first line, as if an empty line stood before it.
        MessageSpan span{Olx, 0, back1_.start, 0, numberAt(text, numberColumn(Olx)), {}, false, false};
        open_.push_back(Open{std::move(span), 0});
    }
    if (count_ >= 2) {
        if (const auto format = windowHeader(back2_.marks, back1_.marks)) {
            Open o{MessageSpan{*format, *format == Olx ? count_ - 1 : count_ - 2, back2_.start, 0,
                               *format == Olx ? numberAt(text, numberColumn(Olx)) : back1_.blueWaveNumber, {}, false,
                               true},
                   count_ - 1};
            open_.push_back(std::move(o));
        }
        for (auto it = open_.begin(); it != open_.end();) {
            append(*it, back2_);
            if (count_ - 2 >= it->firstEnd && messageEndsAt(it->span.format, back1_.marks, cur.marks)) {
                finish(*it, back2_.next);
                it = open_.erase(it);
            } else {
                ++it;
            }
        }
    }
    back2_ = std::move(back1_);
    back1_ = std::move(cur);
    ++count_;
}

void MessageWalk::end() {
    for (Open& o : open_) {
        append(o, back2_);
        if (messageEndsAt(o.span.format, back1_.marks, std::nullopt)) {
            finish(o, back2_.next);
            continue;
        }
        append(o, back1_);
        finish(o, back1_.next);
    }
    open_.clear();
}

}  // namespace messages
