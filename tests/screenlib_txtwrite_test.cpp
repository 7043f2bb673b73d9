// TXTWRITE: screen pages, form feeds, long lines, the printer, the device letter.
#include "screenlib/routines/txtwrite.h"
#include "screenlib/host/cp437.h"
#include "support/scoped_env.h"
#include "support/scripted_machine.h"

using screenlib::ScriptEnd;
using testsupport::readFile;
using testsupport::rowTrim;
using testsupport::writeFile;

namespace {

// Fixture for the lister: it writes the document into the scratch directory, runs TXTWRITE on the
// scripted machine and reads the screens kept at each key wait. Keys must be queued before list()
// is called, because the waits happen inside that call.
class TxtwriteTest : public testsupport::ScriptedMachine {
protected:
    // A document of these lines, each ended by CR LF.
    std::string document(const std::vector<std::string>& lines) {
        // An empty list gives a file of no bytes, while a list holding one empty string gives a
        // file with one empty line; the tests rely on the difference.
        std::string text;
        for (const auto& l : lines) text += l + "\r\n";
        writeFile(scratch / "DOC.TXT", text);
        return "doc.txt";  // found without regard to case
    }
    static std::vector<std::string> numbered(int n) {
        std::vector<std::string> lines;
        for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
        return lines;
    }
    void list(const std::string& file, const std::string& device, double row = 1, double col = 1) {
        screenlib::TXTWRITE(m, file, device, row, col);
    }
    // Tells whether rows 1 to 24 were blank at wait number i, counted from 0. Row 25 is not looked
    // at.
    bool frameBlank(std::size_t i) {
        for (int r = 1; r <= 24; ++r)
            if (!rowTrim(frame(i), r).empty()) return false;
        return true;
    }
};

}  // namespace

TEST_F(TxtwriteTest, ScreenPagesHold23LinesFromRow2) {
    struct Case {
        int lines;
        int pagePauses;
    };
    // The pauses are the full pages, lines / 23: 23 and 24 lines both give 1, and 47 gives 2 with
    // one line over.
    for (const Case c : {Case{0, 0}, Case{23, 1}, Case{24, 1}, Case{47, 2}}) {
        SCOPED_TRACE(c.lines);
        m.cls();
        // Text from before the call, so that a lister which did not clear the screen would leave
        // it in the frames.
        m.print("left from before");
        const std::string file = document(numbered(c.lines));
        // The machine is shared by the four cases and its wait count runs on, so each case finds
        // its frames from this starting number.
        const std::size_t first = keys.waits();
        // The page waits get digits and the final wait gets z, so the key read afterwards tells
        // which wait left it.
        for (int i = 0; i < c.pagePauses; ++i) keys.type(std::to_string(i));
        keys.type("z");
        list(file, "s");
        ASSERT_EQ(keys.waits() - first, static_cast<std::size_t>(c.pagePauses + 1)) << "one wait per page, one at the end";
        EXPECT_EQ(m.inkey(), "z") << "the last wait leaves its key; the page waits took theirs";
        EXPECT_EQ(m.inkey(), "");
        for (int p = 0; p < c.pagePauses; ++p) {
            // The line end on row 24 scrolled the full page up to rows 1 to 23.
            for (int r = 1; r <= 23; ++r) EXPECT_EQ(rowTrim(frame(first + p), r), "line " + std::to_string(p * 23 + r));
            EXPECT_EQ(rowTrim(frame(first + p), 24), "");
        }
        const std::size_t last = first + static_cast<std::size_t>(c.pagePauses);
        const int rest = c.lines - 23 * c.pagePauses;
        if (rest == 0) {
            EXPECT_TRUE(frameBlank(last)) << "cleared screen at the final wait";
        } else {
            EXPECT_EQ(rowTrim(frame(last), 1), "");
            for (int r = 0; r < rest; ++r) EXPECT_EQ(rowTrim(frame(last), r + 2), "line " + std::to_string(23 * c.pagePauses + r + 1));
            EXPECT_EQ(rowTrim(frame(last), rest + 2), "");
        }
        // Checked in each case, as the next one lists again on the same machine.
        EXPECT_FALSE(m.files().isOpen(1));
    }
}

TEST_F(TxtwriteTest, FormFeedLinesAreSkippedAndAFormFeedInsideALineClears) {
    // Traced by rows: "one" goes to row 2, "two" to row 3 and x to row 4. The form feed after x
    // clears these and puts y in row 1, yet "three" still goes to row 5 and the empty line to row
    // 6.
    const std::string file = document({"one", "\f", "two", "x\fy", "three", ""});
    keys.type("z");
    list(file, "S");
    const auto& s = shown();
    EXPECT_EQ(rowTrim(s, 1), "y") << "the rest of the line after its form feed";
    EXPECT_EQ(rowTrim(s, 2), "") << "cleared by the form feed";
    EXPECT_EQ(rowTrim(s, 3), "");
    EXPECT_EQ(rowTrim(s, 5), "three") << "the row count went on: the form-feed line took no row";
    EXPECT_EQ(m.screen().row(), 7) << "the empty last line took row 6";
}

TEST_F(TxtwriteTest, LongLineWrapsAndTheNextLineOverwritesItsContinuation) {
    const std::string file = document({std::string(100, 'A'), "b"});
    keys.type("z");
    list(file, "s");
    EXPECT_EQ(rowTrim(shown(), 2), std::string(80, 'A'));
    // The 100 characters fill row 2 and run 20 into row 3. The next line is placed by the count of
    // lines, not by the cursor, so b replaces the first of the 20 and 19 remain.
    EXPECT_EQ(rowTrim(shown(), 3), "b" + std::string(19, 'A'));
}

TEST_F(TxtwriteTest, RowAndColumnRoundHalfToEven) {
    const std::string file = document({"first", "second"});
    keys.type("z");
    // The half is kept while rows are counted and rounded when a line is placed: 2.5 goes to row 2
    // and 3.5 to row 4, which leaves row 3 empty. Column 2.5 becomes 2, hence the one leading
    // space.
    list(file, "s", 1.5, 2.5);  // rows 2.5 and 3.5, column 2.5
    EXPECT_EQ(rowTrim(shown(), 2), " first");
    EXPECT_EQ(rowTrim(shown(), 3), "");
    EXPECT_EQ(rowTrim(shown(), 4), " second");
}

TEST_F(TxtwriteTest, PrinterGetsEveryLineWithCrLfAndBreaksAfter80Characters) {
    const auto lpt = scratch / "lpt1.out";
    // Sends the printer's output to a scratch file; the guard puts the variable back when the test
    // ends.
    const testsupport::ScopedEnv printer{"DOS_LPT1", lpt.string()};
    const std::string file = document({"short", "\f", std::string(80, 'A'), std::string(100, 'B'), ""});
    keys.type("z");
    list(file, "p");
    // The 80 A's get a break at the 80th character and then their own line end, so an empty line
    // follows them. The 100 B's split into 80 and 20. Unlike on the screen, the form-feed line is
    // passed on.
    EXPECT_EQ(readFile(lpt), "short\r\n\f\r\n" + std::string(80, 'A') + "\r\n\r\n" + std::string(80, 'B') + "\r\n" +
                                 std::string(20, 'B') + "\r\n\r\n");
    ASSERT_EQ(keys.waits(), 1u);
    EXPECT_TRUE(frameBlank(0)) << "the screen stays cleared until the final wait ends";
    EXPECT_EQ(m.inkey(), "z");
}

TEST_F(TxtwriteTest, OtherDeviceLetterEndsTheProgramAfterAKey) {
    const std::string file = document({"line"});
    keys.type("z");
    try {
        list(file, "x");
        // Reached when list() returns normally; without it a lister that ignored the wrong letter
        // would pass this part unnoticed.
        ADD_FAILURE() << "the program went on";
    } catch (const screenlib::ProgramEnd& end) {
        EXPECT_EQ(end.status, screenlib::ExitStatus::ErrorReport);
    }
    ASSERT_EQ(keys.waits(), 1u);
    EXPECT_EQ(rowTrim(frame(0), 1), "Must specify output device as s for screen");
    EXPECT_EQ(rowTrim(frame(0), 2), "or p for printer.");
    // The file must be closed even though the call was left by an exception.
    EXPECT_FALSE(m.files().isOpen(1));
}

TEST_F(TxtwriteTest, OtherDeviceLetterWithAnEmptyFileReturnsQuietly) {
    const std::string file = document({});
    keys.type("z");
    // With no line to write, the wrong letter brings neither the message nor the end of the
    // program, just a blank screen at the wait.
    EXPECT_NO_THROW(list(file, "x"));
    EXPECT_TRUE(frameBlank(0));
}

TEST_F(TxtwriteTest, MissingFileRaises53BeforeTheScreenIsCleared) {
    struct Raised {};
    std::vector<int> errors;
    // Throwing from the handler leaves the lister at the point of the error, so the screen can be
    // examined as it stood then.
    m.setErrorHandler([&](int n) {
        errors.push_back(n);
        throw Raised{};
    });
    m.print("still here");
    EXPECT_THROW(list("nothere.doc", "s"), Raised);
    EXPECT_EQ(errors, std::vector<int>{53});
    EXPECT_EQ(rowTrim(shown(), 1), "still here");
}

// The manual's UTF-8 copy, made by the build (doc/manual_utf8.cpp), holds line
// for line and glyph for glyph what the lister shows of doc/postrak.doc, each
// cell read through the code-page table with which the terminal draws it; its
// form-feed lines are the page breaks that the lister skips.
TEST_F(TxtwriteTest, TheManualsUtf8CopyIsWhatTheListerShows) {
    const std::string copy = readFile(testsupport::toolsDir() / "postrak.txt");
    std::vector<std::string> lines;
    // Cuts the copy at each line feed and drops lines that are a lone form feed, because the
    // lister gives those no row and they would shift the lines that follow.
    for (std::size_t at = 0; at < copy.size();) {
        const std::size_t end = copy.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "every line of the copy is ended";
        std::string line = copy.substr(at, end - at);
        at = end + 1;
        ASSERT_EQ(line.find('\r'), std::string::npos) << "the copy's lines end in a line feed alone";
        if (line != "\f") lines.push_back(std::move(line));
    }
    ASSERT_GT(lines.size(), 23u * 10) << "the whole manual, many pages";

    const std::size_t fullPages = lines.size() / 23;
    // One key for each full page and one for the final wait: 240 lines would make 10 full pages
    // and need 11 keys.
    for (std::size_t i = 0; i <= fullPages; ++i) keys.type("x");
    const std::size_t first = keys.waits();
    list((testsupport::sourceDir() / "doc" / "postrak.doc").string(), "s");
    ASSERT_EQ(keys.waits() - first, fullPages + 1);

    auto shownRow = [&](std::size_t page, int r) {
        std::string text;
        // The cast keeps characters above 127 from becoming negative numbers where char is signed.
        for (int c = 1; c <= 80; ++c) text += screenlib::cp437ToUtf8(static_cast<unsigned char>(testsupport::cell(frame(first + page), r, c).ch));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    };
    // Screen rows are padded with spaces to 80 columns, so trailing spaces are cut from both sides
    // before they are compared.
    auto trimmed = [](std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    };
    // Runs on across the pages, so a line lost or doubled on one page shows as a mismatch from
    // there on.
    std::size_t next = 0;
    for (std::size_t page = 0; page <= fullPages; ++page) {
        // A full page has scrolled up to rows 1-23; the last one stands at rows 2-24.
        const int top = page < fullPages ? 1 : 2, bottom = page < fullPages ? 23 : 24;
        for (int r = top; r <= bottom; ++r, ++next) {
            // Past the end of the copy the row must be blank, which also covers a last page with
            // no lines at all when the count is a multiple of 23.
            const std::string want = next < lines.size() ? trimmed(lines[next]) : "";
            ASSERT_EQ(shownRow(page, r), want) << "page " << page + 1 << ", row " << r << ", line " << next + 1;
        }
    }
}
