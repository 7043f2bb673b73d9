// The message screen: the current row's message read from where it is kept,
// the query's words in the highlight colour, scrolling, hits, previous and next.
#include <algorithm>

#include "hdrbase/record.h"
#include "postview/moves.h"
#include "postview/postview.h"
#include "screenlib/keys.h"
#include "screenlib/routines/text.h"

namespace postview {

namespace {

using screenlib::kHere;

constexpr std::size_t kTabStop = 8;

// Tabs as the blanks up to the next stop; every other byte stays.
std::string withTabsExpanded(const std::string& line) {
    if (line.find('\t') == std::string::npos) return line;
    std::string out;
    for (char c : line) {
        if (c == '\t')
            out.append(kTabStop - out.size() % kTabStop, ' ');
        else
            out.push_back(c);
    }
    return out;
}

}  // namespace

void Postview::loadMessage() {
    record_ = rows().record(place().current);
    lines_.clear();
    hitList_.clear();
    lineFailure_.clear();
    textTop_ = 0;
    currentHit_ = -1;
    try {
        for (const auto& l : text_->lines(record_)) lines_.push_back(withTabsExpanded(l));
    } catch (const hdrbase::Failure& f) {
        lineFailure_ = f.what_failed() + ": " + f.what();
    }
    // Marked as the index matched the text: a term of an entry field alone
    // (subject:, from:, ...) marks nothing here.
    hitList_ = hdrbase::textHits(lines_, hitTerms_);
}

void Postview::drawMessage() {
    m.screenPages(1, 1);
    m.color(s.FGCOLOR, s.BGCOLOR);
    m.cls();
    const auto n = static_cast<std::int64_t>(lines_.size());
    // The status row: where the message is from, where the view stands, the mark.
    std::string status = std::string(hdrbase::entryWord(record_, hdrbase::kFile)) + "  " +
                         std::string(hdrbase::entryWord(record_, hdrbase::kNumber)) + "  " +
                         std::string(hdrbase::entryWord(record_, hdrbase::kDate)) + "   line " +
                         std::to_string(n ? textTop_ + 1 : 0) + " of " + std::to_string(n);
    if (!hitList_.empty())
        status += "   " + std::to_string(hitList_.size()) + (hitList_.size() == 1 ? " hit" : " hits");
    const std::string mark = marks_.has(record_) ? "marked" : "not marked";
    m.locate(kTitleRow, 1);
    m.color(s.HICOLOR);
    m.printGlyphs(status.substr(0, 79 - mark.size()));
    m.locate(kTitleRow, 80 - static_cast<int>(mark.size()) + 1);
    m.print(mark);

    // Why there are no lines, over as many rows as it takes.
    m.color(s.ALARMCOLOR);
    for (std::size_t at = 0, row = kTitleRow + 1; at < lineFailure_.size() && row <= kTextRows + 1; at += 80, ++row) {
        m.locate(static_cast<int>(row), 1);
        m.printGlyphs(lineFailure_.substr(at, 80));
    }
    auto hit = std::lower_bound(hitList_.begin(), hitList_.end(), textTop_, [](const hdrbase::TextHit& h, std::int64_t line) {
        return static_cast<std::int64_t>(h.line) < line;
    });
    for (int r = 0; r < kTextRows && textTop_ + r < n; ++r) {
        const std::int64_t i = textTop_ + r;
        const int row = kTitleRow + 1 + r;
        m.locate(row, 1);
        m.color(s.FGCOLOR);
        m.printGlyphs(lines_[static_cast<std::size_t>(i)]);
        for (; hit != hitList_.end() && static_cast<std::int64_t>(hit->line) == i; ++hit) {
            if (hit->begin >= 80) continue;
            m.locate(row, static_cast<int>(hit->begin) + 1);
            m.color(s.HICOLOR);
            m.printGlyphs(lines_[static_cast<std::size_t>(i)].substr(hit->begin, hit->end - hit->begin));
        }
    }
    drawNote(kTextNoteRow);
    m.color(s.FGCOLOR, s.BGCOLOR);
    clearRow(kLastRow);
    screenlib::drawKeyLines(m, s.HICOLOR, s.FGCOLOR,
                            {{kLastRow, 1, "\x18\x19 PgUp PgDn Home End", " scroll "},
                             {kHere, 0, "n N", " hit "},
                             {kHere, 0, "\x1B\x1A", " message "},
                             {kHere, 0, "Space", " mark "},
                             {kHere, 0, "T", " thread "},
                             {kHere, 0, "Esc", " list"}});
}

void Postview::scrollTo(std::int64_t top) {
    const auto n = static_cast<std::int64_t>(lines_.size());
    textTop_ = std::clamp<std::int64_t>(top, 0, std::max<std::int64_t>(n - kTextRows, 0));
}

void Postview::nextHit(int direction) {
    if (hitList_.empty()) {
        note("The query's words stand nowhere in this message.", false);
        return;
    }
    const auto last = static_cast<std::int64_t>(hitList_.size()) - 1;
    const std::int64_t next = currentHit_ + direction;
    if (next < 0 || next > last) {
        note(direction > 0 ? "No hit after this one." : "No hit before this one.", false);
        return;
    }
    currentHit_ = next;
    // The hit's line with two lines before it, when there are.
    scrollTo(static_cast<std::int64_t>(hitList_[static_cast<std::size_t>(currentHit_)].line) - 2);
}

// The message's keys beside the moving ones; n and N differ by case.
const KeyAction Postview::kMessageKeys[] = {
    {"n", &Postview::nextHitKey, true},
    {"N", &Postview::previousHitKey, true},
    {"\0\x4B", &Postview::previousMessage},  // Left
    {",", &Postview::previousMessage},
    {"\0\x4D", &Postview::nextMessage},  // Right
    {".", &Postview::nextMessage},
    {" ", &Postview::markShown},
    {"T", &Postview::threadOfShown},
    {"\x1b", &Postview::backToList},
};

Step Postview::message() {
    if (rows().record(place().current) != record_) loadMessage();
    drawMessage();
    const screenlib::Key key = m.getKey();
    if (const Move* mv = moveOf(key)) {
        scrollTo(movedTo(*mv, textTop_, kTextRows, static_cast<std::int64_t>(lines_.size())));
        return Step::Message;
    }
    if (const KeyAction* action = actionOf(kMessageKeys, key)) return (this->*action->run)();
    return Step::Message;
}

Step Postview::nextHitKey() {
    nextHit(1);
    return Step::Message;
}

Step Postview::previousHitKey() {
    nextHit(-1);
    return Step::Message;
}

Step Postview::previousMessage() {
    if (place().current > 0)
        moveTo(place().current - 1);
    else
        note("This is the first message of the list.", false);
    return Step::Message;
}

Step Postview::nextMessage() {
    if (place().current + 1 < rows().size())
        moveTo(place().current + 1);
    else
        note("This is the last message of the list.", false);
    return Step::Message;
}

Step Postview::markShown() {
    marks_.toggle(record_);
    return Step::Message;
}

Step Postview::threadOfShown() {
    showThread(record_);
    return Step::List;
}

// Esc: the list, at the row of the message shown.
Step Postview::backToList() {
    record_.clear();
    return Step::List;
}

}  // namespace postview
