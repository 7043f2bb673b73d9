// The browser's loop over its re-entry points, its start, the query line and
// the one place where what failed is shown.
#include "postview/postview.h"

#include <SQLiteCpp/Exception.h>

#include "hdrbase/archive_messages.h"
#include "hdrbase/query.h"
#include "hdrbase/work_area.h"
#include "screenlib/host/cp437.h"
#include "screenlib/host/errors.h"

namespace postview {

// Runs a full-screen browser as a chain of steps: runFrom() passes each step to dispatch(), which
// runs it and returns the next one. The start step installs the error handler, loads the settings
// and opens the database that later steps rely on. Queries from the command line and from the
// prompt both go through openQuery(), which replaces the match list. Failures become text in
// queryError_ or note_ or, with no database open, end the program in cannotStart().
Postview::Postview(screenlib::Machine& machine, std::string query) : Postview(machine, std::move(query), nullptr) {}

Postview::Postview(screenlib::Machine& machine, std::string query, std::unique_ptr<hdrbase::MessageText> text)
    : m(machine), query_(std::move(query)), text_(std::move(text)) {}

Postview::~Postview() = default;

screenlib::ExitStatus Postview::run() { return runFrom(Step::Start); }

screenlib::ExitStatus Postview::runFrom(Step first) {
    return screenlib::runSteps(first, [this](Step step) { return dispatch(step); });
}

Step Postview::dispatch(Step step) {
    // Recorded before the step runs, so lastStep() still names it when the step leaves by an
    // exception.
    step_ = step;
    // A database that fails under a list (a page, a thread, a sort) leaves
    // no list to show: the query line says why, for the query again or Esc.
    try {
        switch (step) {
        case Step::Start: return start();
        case Step::QueryLine: return queryLine();
        case Step::List: return list();
        case Step::Message: return message();
        case Step::End: m.end(screenlib::ExitStatus::UserEnded);
        }
    } catch (const hdrbase::Failure& f) {
        return databaseFailed(f.what_failed() + ": " + f.what());
    } catch (const SQLite::Exception& e) {
        return databaseFailed(std::string("the database failed: ") + e.what());
    }
    return Step::End;
}

Step Postview::databaseFailed(const std::string& why) {
    // cannotStart() does not return, so the lines below run only with a database open.
    if (!db_) cannotStart(why);
    matches_.reset();
    thread_.reset();
    record_.clear();
    queryError_ = why;
    return Step::QueryLine;
}

// A thread hides the matches while it exists. One of the two must be there, since neither pointer
// is checked.
Rows& Postview::rows() {
    if (thread_) return *thread_;
    return *matches_;
}

Step Postview::start() {
    m.setErrorHandler([this](int number) { errorHandler(number); });
    try {
        s = hdrbase::workAreaSettings("postview runs from the directory that holds it");
        db_ = std::make_unique<hdrbase::Database>(hdrbase::databasePath(s), false);
    } catch (const hdrbase::Failure& f) {
        cannotStart(f.what_failed() + ": " + f.what());
    } catch (const SQLite::Exception& e) {
        cannotStart(std::string("the database failed: ") + e.what());
    }
    // Needs the open database and the settings, so it cannot be built earlier; a source given to
    // the constructor is kept.
    if (!text_) text_ = std::make_unique<hdrbase::PlacedMessageText>(*db_, s);
    if (query_.empty()) return Step::QueryLine;
    return openQuery(query_);
}

void Postview::cannotStart(const std::string& why) {
    // In the PC's own light grey on black: the settings' colours may be what failed.
    m.color(7, 0);
    m.cls();
    m.locate(1, 1);
    // caretForm() keeps control characters from acting on the screen: a byte 10 in the reason
    // shows as ^J.
    m.printLine("postview: " + screenlib::caretForm(why));
    m.printLine("Press any key to end.");
    m.getKey();
    m.end(screenlib::ExitStatus::ErrorReport);
}

Step Postview::queryLine() {
    if (matches_) {
        drawList();
    } else {
        m.screenPages(1, 1);
        m.color(s.FGCOLOR, s.BGCOLOR);
        m.cls();
    }
    m.color(s.FGCOLOR, s.BGCOLOR);
    clearRow(kKeyRow);
    clearRow(kLastRow);
    m.locate(kKeyRow, 1);
    if (!queryError_.empty()) {
        m.color(s.ALARMCOLOR);
        m.printGlyphs(queryError_);
    } else {
        m.color(s.FGCOLOR);
        m.print("The query as hdrbase search takes it (hdrbase --help); Esc goes back.");
    }
    clearRow(kListNoteRow);
    m.locate(kListNoteRow, 1);
    m.color(s.HICOLOR);
    const auto typed = m.inputText("Query", query_);
    if (!typed || typed->empty()) {
        queryError_.clear();
        return matches_ ? Step::List : Step::End;
    }
    return openQuery(*typed);
}

Step Postview::openQuery(const std::string& query) {
    hdrbase::Condition c;
    std::vector<hdrbase::TextTerm> terms;
    try {
        // Both readings come before the list is touched, so a refused query leaves the old matches
        // and marks in place.
        c = hdrbase::translate(query);
        terms = hdrbase::textTerms(query);
    } catch (const hdrbase::QueryError& e) {
        query_ = query;
        queryError_ = std::string("cannot read the query: ") + e.what();
        return Step::QueryLine;
    }
    // Set before the count in QueryRows can throw, so after a database failure the query line has
    // this text.
    query_ = query;
    matches_ = std::make_unique<QueryRows>(*db_, std::move(c), hdrbase::Sort{sortedBy_});
    // rows() prefers a thread, which would cover the new matches.
    thread_.reset();
    if (marks_.all()) marks_.clear();  // every match of the query before
    // The old current row may lie past the end of the new list.
    matchPlace_ = {};
    queryError_.clear();
    hits_.emplace(terms);
    return Step::List;
}

void Postview::errorHandler(int number) {
    m.closeAll();
    note("Error " + std::to_string(number) + ": " + screenlib::errorMessage(number), true);
    // Throwing keeps control from returning to the primitive that failed.
    throw Goto{matches_ ? Step::List : Step::QueryLine};
}

void Postview::note(const std::string& text, bool alarm) {
    note_ = text;
    noteAlarm_ = alarm;
}

void Postview::drawNote(int row) {
    m.locate(row, 1);
    m.color(noteAlarm_ ? s.ALARMCOLOR : s.FGCOLOR);
    std::string line = note_.substr(0, 80);
    // A note of 5 characters gets 75 blanks, which wipe whatever stood on the row.
    line.resize(80, ' ');
    m.printGlyphs(line);
    note_.clear();
}

// Blanks a row in the background colour; row 25 too, which clearing the screen leaves.
void Postview::clearRow(int row) {
    m.locate(row, 1);
    m.printGlyphs(std::string(80, ' '));
}

}  // namespace postview
