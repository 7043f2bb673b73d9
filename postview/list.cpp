// The list screen: the matches or a thread, a page at a time, with the marks.
#include <algorithm>

#include "hdrbase/fields.h"
#include "hdrbase/record.h"
#include "hdrbase/threads.h"
#include "postview/moves.h"
#include "postview/postview.h"
#include "screenlib/keys.h"
#include "screenlib/routines/box.h"
#include "screenlib/routines/text.h"

namespace postview {

namespace {

using screenlib::kHere;

constexpr char kMarkGlyph = '\xFB';  // the PC's check mark

// The columns of a row: mark, file, number, date, from, subject to column 79.
constexpr int kMarkCol = 2, kFileCol = 4, kNumberCol = 17, kDateCol = 23, kFromCol = 34, kSubjectCol = 53;
// The sender ends in column 51, which leaves column 52 blank before the subject.
constexpr int kFromWidth = 18, kLastCol = 79;

std::string cut(std::string s, std::size_t width) {
    if (s.size() > width) s.resize(width);
    return s;
}

// YYYY-MM-DD when the date entry gives a day, else the entry as it is.
std::string dateText(std::string_view record) {
    if (const auto day = hdrbase::dayOf(record)) {
        // The day comes as one number whose digits are year, month and day: 19930412 becomes
        // 1993-04-12.
        const std::string d = std::to_string(*day);
        return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
    }
    return cut(std::string(hdrbase::entryWord(record, hdrbase::kDate)), 10);
}

// The sortable field after `field` in the field table, round to the first.
const hdrbase::Field& sortAfter(const hdrbase::Field& field) {
    const std::size_t n = hdrbase::kFields.size();
    // Counting k up to n itself makes `field` the last one tried, so a sole sortable field follows
    // itself.
    for (std::size_t k = 1; k <= n; ++k) {
        const hdrbase::Field& next = hdrbase::kFields[(hdrbase::fieldIndex(field) + k) % n];
        if (next.sortable) return next;
    }
    return field;
}

}  // namespace

// The row of record `i` at its place on the screen, the current one in the
// highlight: the background's colour on the highlight colour.
void Postview::drawListRow(std::int64_t i) {
    const int row = kFirstRow + static_cast<int>(i - place().top);
    const std::string& r = rows().record(i);
    const bool current = i == place().current;
    if (current)
        m.color(s.BGCOLOR, s.HICOLOR);
    else
        m.color(s.FGCOLOR, s.BGCOLOR);
    // The row is built at its full 78 characters, columns 2 to 79, so that printing it covers what
    // stood there and the highlight runs across the whole width.
    std::string line(kLastCol - kMarkCol + 1, ' ');
    const auto put = [&](int col, const std::string& text, std::size_t width) {
        // Replaces as many characters as it puts in, so the line keeps its length and the later
        // columns their places. Column 17 is index 15 of the line.
        line.replace(static_cast<std::size_t>(col - kMarkCol), std::min(width, text.size()), text.substr(0, width));
    };
    if (marks_.has(r)) line[0] = kMarkGlyph;
    put(kFileCol, std::string(hdrbase::entryWord(r, hdrbase::kFile)), 12);
    put(kNumberCol, std::string(hdrbase::entryBytes(r, hdrbase::kNumber)), 5);
    put(kDateCol, dateText(r), 10);
    put(kFromCol, std::string(hdrbase::entryWord(r, hdrbase::kFrom)), kFromWidth);
    // Two blanks for each level of reply. They count towards the 27 columns of the subject, so a
    // deep reply shows less of its text, or none.
    const std::string subject =
        std::string(2 * static_cast<std::size_t>(rows().depth(i)), ' ') + std::string(hdrbase::entryWord(r, hdrbase::kSubject));
    put(kSubjectCol, subject, kLastCol - kSubjectCol + 1);
    m.locate(row, kMarkCol);
    m.printGlyphs(line);
    // The mark is printed again in the highlight colour. The current row is left out because its
    // background has that very colour and the mark would vanish in it.
    if (marks_.has(r) && !current) {
        m.locate(row, kMarkCol);
        m.color(s.HICOLOR);
        m.printGlyphs(std::string(1, kMarkGlyph));
    }
}

// Draws the whole screen anew from the present state. The key actions therefore only change rows,
// marks, sort or note, and the next pass of list() shows the result.
void Postview::drawList() {
    m.screenPages(1, 1);
    m.color(s.FGCOLOR, s.BGCOLOR);
    screenlib::BOX(m, {.top = kFrameTop, .left = 1, .bottom = kFrameBottom, .right = 81, .clear = true}, s.HICOLOR,
                   s.BGCOLOR);
    Rows& list = rows();
    const std::int64_t n = list.size();
    std::string title;
    if (thread_) {
        const std::string& r = list.record(0);
        title = "Thread of " + std::string(hdrbase::entryWord(r, hdrbase::kFile)) + " " +
                std::string(hdrbase::entryWord(r, hdrbase::kNumber));
    } else {
        title = "Query: " + query_;
    }
    std::string count = std::to_string(n) + (n == 1 ? " message" : " messages");
    // The marks are counted against the query's matches even while a thread is shown, as n is then
    // the number of the thread's rows.
    if (const std::int64_t marked = marks_.count(matches_->size()); marked > 0)
        count += ", " + std::to_string(marked) + " marked";
    if (!thread_) count += ", by " + std::string(sortedBy_->name);
    // The count ends in column 80 and the title gets what is left, less one blank. With "12
    // messages", 11 characters, the room is 68: a longer title keeps 65 characters and gets three
    // dots, and the count starts in column 70.
    const std::size_t room = 80 - count.size() - 1;
    if (title.size() > room) title = title.substr(0, room - 3) + "...";
    m.locate(kTitleRow, 1);
    m.color(s.HICOLOR);
    m.printGlyphs(title);
    m.locate(kTitleRow, 80 - static_cast<int>(count.size()) + 1);
    m.print(count);

    if (n == 0) {
        m.locate(kFirstRow, kFileCol);
        m.color(s.FGCOLOR);
        m.print("No message matches the query.");
    }
    for (std::int64_t i = place().top; i < std::min(n, place().top + kListRows); ++i) drawListRow(i);
    drawNote(kListNoteRow);
    m.color(s.FGCOLOR, s.BGCOLOR);
    clearRow(kKeyRow);
    clearRow(kLastRow);
    screenlib::drawKeyLines(m, s.HICOLOR, s.FGCOLOR,
                            {{kKeyRow, 1, "\x18\x19 PgUp PgDn Home End", " move  "},
                             {kHere, 0, "Enter", " read  "},
                             {kHere, 0, "Space", " mark  "},
                             {kHere, 0, "*", " all  "},
                             {kHere, 0, "-", " none  "},
                             {kHere, 0, "S", " sort"},
                             {kLastRow, 1, "T", " thread  "},
                             {kHere, 0, "W", " inquiry file  "},
                             {kHere, 0, "P", " print  "},
                             {kHere, 0, "A", " append to a file  "},
                             {kHere, 0, "/", " query  "},
                             {kHere, 0, "X", " end"}});
}

// Makes `row` the current one and moves the page no further than needed to show it. Callers may
// pass a row outside the list; it is brought to the nearest end, or to 0 in an empty list. If
// kListRows were 10 in a list of 25, going from row 9 to row 10 would move top from 0 to 1, and
// top could not pass 15.
void Postview::moveTo(std::int64_t row) {
    Place& p = place();
    const std::int64_t n = rows().size();
    p.current = std::clamp<std::int64_t>(row, 0, std::max<std::int64_t>(n - 1, 0));
    if (p.current < p.top) p.top = p.current;
    if (p.current >= p.top + kListRows) p.top = p.current - kListRows + 1;
    p.top = std::clamp<std::int64_t>(p.top, 0, std::max<std::int64_t>(n - kListRows, 0));
}

Step Postview::list() {
    drawList();
    return listKey(m.getKey());
}

// The list's keys beside the moving ones: the key (a letter in either case)
// and what it does.
const KeyAction Postview::kListKeys[] = {
    {"\r", &Postview::readCurrent},  {" ", &Postview::markCurrent},  {"*", &Postview::markEveryMatch},
    {"-", &Postview::clearMarks},     {"S", &Postview::nextSort},     {"T", &Postview::threadOfCurrent},
    {"W", &Postview::writeInquiry},   {"P", &Postview::printChosen},  {"A", &Postview::appendChosen},
    {"/", &Postview::askQuery},       {"\x1b", &Postview::leaveList}, {"X", &Postview::endProgram},
};

Step Postview::listKey(const screenlib::Key& key) {
    if (const Move* mv = moveOf(key)) {
        // A page turns the rows shown with the current one.
        if (mv->pages) place().top += mv->lines * kListRows;
        // Top may have left the list through the page step above; moveTo brings it back into
        // range, so it has to come after that step.
        moveTo(movedTo(*mv, place().current, kListRows, rows().size()));
        return Step::List;
    }
    if (const KeyAction* action = actionOf(kListKeys, key)) return (this->*action->run)();
    return Step::List;
}

Step Postview::readCurrent() { return rows().size() > 0 ? Step::Message : Step::List; }

Step Postview::markCurrent() {
    if (rows().size() > 0) marks_.toggle(rows().record(place().current));
    // Going on to the next row lets repeated presses mark one row after another; on the last row
    // the current one stays.
    moveTo(place().current + 1);
    return Step::List;
}

Step Postview::markEveryMatch() {
    // Marking all concerns the query's matches, and a thread can hold messages that are none, so
    // the key does nothing there.
    if (!thread_) marks_.markAll();
    return Step::List;
}

Step Postview::clearMarks() {
    marks_.clear();
    return Step::List;
}

Step Postview::nextSort() {
    if (thread_)
        note("A thread stands in the order of its replies.", false);
    else
        sortBy(sortAfter(*sortedBy_));
    return Step::List;
}

Step Postview::threadOfCurrent() {
    if (rows().size() > 0) showThread(rows().record(place().current));
    return Step::List;
}

Step Postview::askQuery() { return Step::QueryLine; }

// Esc: from a thread back to the list it was shown from; from the list, the end.
Step Postview::leaveList() {
    if (!thread_) return Step::End;
    // Without thread_ the matches are the rows again. Their place was kept apart in matchPlace_,
    // so the list comes back where it was left.
    thread_.reset();
    return Step::List;
}

Step Postview::endProgram() { return Step::End; }

void Postview::sortBy(const hdrbase::Field& field) {
    sortedBy_ = &field;
    // The condition is taken from the old rows while they still exist; they are released only once
    // the new ones are built. The marks go by record, not by row number, and so outlast the new
    // order.
    matches_ = std::make_unique<QueryRows>(*db_, matches_->condition(), hdrbase::Sort{sortedBy_});
    matchPlace_ = {};
}

// Shows the thread of `record` with that message as the current row, or the first row if the
// thread does not hold it. `record` may refer to a row of the thread being replaced, so it must
// not be read once thread_ is assigned.
void Postview::showThread(const std::string& record) {
    auto lines = hdrbase::threadOf(*db_, record);
    std::int64_t here = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].record == record) here = static_cast<std::int64_t>(i);
    thread_ = std::make_unique<ThreadRows>(std::move(lines));
    threadPlace_ = {};
    // moveTo works on the rows and place now in force, so thread_ and threadPlace_ must be set
    // before it.
    moveTo(here);
}

// The records that writing, printing and appending work on: the marked ones, or the current one
// when nothing is marked. Callers must first make sure that the list is not empty, since the
// current row is read without a check. With the matches A, B, C and the marks C, A and X, where X
// is no match, the result is A, C, X.
std::vector<std::string> Postview::chosen() {
    if (!marks_.any()) return {rows().record(place().current)};
    // In the list's order; marked messages of a thread that are no match after them.
    std::vector<std::string> out;
    // Holds the marked matches already put out, so that the loop over toggled() does not add them
    // twice. It stays empty when all() holds, as that loop is then skipped.
    std::set<std::string> seen;
    db_->each(matches_->condition(), matches_->sort(), [&](std::string_view r) {
        const std::string record(r);
        if (!marks_.has(record)) return;
        if (!marks_.all()) seen.insert(record);
        out.push_back(record);
    });
    if (!marks_.all())
        for (const auto& r : marks_.toggled())
            if (!seen.count(r)) out.push_back(r);
    return out;
}

}  // namespace postview
