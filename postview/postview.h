// The browser of the header database: its state, its re-entry points and the
// loop over them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hdrbase/database.h"
#include "hdrbase/message_text.h"
#include "messages/settings.h"
#include "hdrbase/snippets.h"
#include "postview/rows.h"
#include "screenlib/keys.h"
#include "screenlib/machine.h"
#include "screenlib/steps.h"

namespace postview {

// The fixed places that a finished action or an error goes to.
enum class Step {
    Start,      // settings, database; the list of the command line's query, or the query line
    QueryLine,  // the prompted query line, holding the last query
    List,       // the list shown (the query's matches, or a thread): move, mark, sort, write, print, append
    Message,    // the current row's message: scroll, hits, previous and next, mark
    End,        // the end of the program
};

// File numbers of the browser.
inline constexpr int kOutputFileNumber = 3;

using Goto = screenlib::Goto<Step>;

class Postview;

// A key of a screen and what it does; a letter matches in either case unless
// `exactCase`.
struct KeyAction {
    const char* key;  // with its length: a cursor key holds a character 0
    Step (Postview::*run)();
    bool exactCase = false;
};

// The action of `key` in `table`, or null.
template <std::size_t N>
const KeyAction* actionOf(const KeyAction (&table)[N], const screenlib::Key& key) {
    for (const KeyAction& a : table) {
        const screenlib::Key k = a.key[0] == '\0' ? screenlib::Key(a.key, 2) : screenlib::Key(a.key);
        if (key == k || (!a.exactCase && k.size() == 1 && screenlib::isLetter(key, k[0]))) return &a;
    }
    return nullptr;
}

class Postview {
public:
    // `query` is the command line's query, its words joined; empty for none.
    Postview(screenlib::Machine& m, std::string query);
    // With a message source of its own (tests); the archive's by default.
    Postview(screenlib::Machine& m, std::string query, std::unique_ptr<hdrbase::MessageText> text);
    ~Postview();

    // Runs from program start to its end; gives how the run ended.
    screenlib::ExitStatus run();
    // Runs from the given step (tests go on from the step that was running
    // when their keys ran out: every step draws its screen whole).
    screenlib::ExitStatus runFrom(Step first);
    Step lastStep() const { return step_; }

    // The screens' layout. The list: the title row, the frame and its rows,
    // the row for notes and questions, two key lines. The message: the status
    // row, its lines, the note row, one key line.
    static constexpr int kTitleRow = 1, kFrameTop = 2, kFrameBottom = 22, kFirstRow = 3, kListRows = 19;
    static constexpr int kListNoteRow = 23, kKeyRow = 24;
    static constexpr int kTextRows = 22;  // the message's lines: rows 2 to 23
    static constexpr int kTextNoteRow = 24, kLastRow = 25;

private:
    Step dispatch(Step step);
    Step start();
    Step queryLine();
    Step list();
    Step message();

    // The list screen (list.cpp).
    void drawList();
    void drawListRow(std::int64_t i);
    void moveTo(std::int64_t row);
    static const KeyAction kListKeys[];
    Step readCurrent();
    Step markCurrent();
    Step markEveryMatch();
    Step clearMarks();
    Step nextSort();
    Step threadOfCurrent();
    Step askQuery();
    Step leaveList();
    Step endProgram();
    void showThread(const std::string& record);
    Step listKey(const screenlib::Key& key);
    Step openQuery(const std::string& query);  // a refused query goes back to the query line
    std::vector<std::string> chosen();          // the marked messages, or the current one

    // What the list does with the chosen messages (actions.cpp).
    Step writeInquiry();
    Step printChosen();
    Step appendChosen();

    // The message screen (message.cpp).
    void loadMessage();
    void drawMessage();
    void nextHit(int direction);
    void scrollTo(std::int64_t top);
    static const KeyAction kMessageKeys[];
    Step nextHitKey();
    Step previousHitKey();
    Step previousMessage();
    Step nextMessage();
    Step markShown();
    Step threadOfShown();
    Step backToList();

    // One place for what failed: an error of the machine's primitives or of
    // the database, shown on the note row in the alarm colour.
    void errorHandler(int number);
    void note(const std::string& text, bool alarm);  // for the next screen drawn
    void drawNote(int row);                           // on the note row, once
    void clearRow(int row);
    [[noreturn]] void cannotStart(const std::string& why);
    Step databaseFailed(const std::string& why);

    Rows& rows();
    void sortBy(const hdrbase::Field& field);

    screenlib::Machine& m;
    Step step_ = Step::Start;
    messages::Settings s;
    std::string query_;       // the query of the list, or the one refused, for the query line
    std::string queryError_;  // why the query line's last query was refused
    std::string note_;        // what the next screen says on its note row
    bool noteAlarm_ = false;
    std::unique_ptr<hdrbase::MessageText> text_;
    std::unique_ptr<hdrbase::Database> db_;
    std::unique_ptr<QueryRows> matches_;
    std::unique_ptr<ThreadRows> thread_;  // shown instead of the matches while it is there
    std::vector<hdrbase::TextTerm> hitTerms_;  // the query's terms that search the text, marked in a message
    Marks marks_;
    const hdrbase::Field* sortedBy_ = &hdrbase::kFields[hdrbase::kDate];

    // Where each list stands: its current row and its first row shown.
    struct Place {
        std::int64_t current = 0, top = 0;
    };
    Place matchPlace_, threadPlace_;
    Place& place() { return thread_ ? threadPlace_ : matchPlace_; }

    // The message shown.
    std::string record_;
    std::vector<std::string> lines_;
    std::string lineFailure_;  // why the message's lines could not be read
    std::vector<hdrbase::TextHit> hitList_;  // every hit: its line and where in it
    std::int64_t textTop_ = 0;
    std::int64_t currentHit_ = -1;
};

}  // namespace postview
