// postview on the screen model: the list, marks, sorts, paging, the message
// with its hits, previous and next, threads, the refused query, and the files
// that W, P and A write.
#include <gtest/gtest.h>

#include "messages/header_record.h"
#include "postview_fixture.h"
#include "screenlib/keys.h"
#include "support/scoped_env.h"
#include "thread_fixtures.h"

namespace {

using pvtest::PostviewTest;
using screenlib::scanKey;
using testsupport::expectText;
using testsupport::glyph;
using testsupport::rowTrim;
namespace scan = screenlib::scan;

// Rows of the list: the first row of records, and where a record's columns begin.
constexpr int kFirst = 3, kFileCol = 4, kSubjectCol = 53;

// Starts with eleven messages in two files: numbers 300 to 305 in 921014.LNH, from October, and 10
// to 14 in 921102.CDR, from November. The row and count checks of its tests rest on these numbers,
// so a message added to either chain shifts them.
class ListTest : public PostviewTest {
protected:
    void SetUp() override {
        archive({{"921014.LNH", threadtest::bbsChain()}, {"921102.CDR", threadtest::blueWaveChain()}});
    }
};

// No key is typed, so run() comes back false with the list waiting. The query finds 10, 11, 13 and
// 14; Tower, number 12, stays out.
TEST_F(ListTest, TheMatchesStandInAFrameWithTheQueryTheirNumberAndTheKeys) {
    EXPECT_FALSE(run("subject:antenna"));
    const auto& pg = shown();
    // The count is set against the right edge: 22 characters of query, 39 spaces and 19 of count
    // fill the 80 columns.
    EXPECT_EQ(rowTrim(pg, 1), "Query: subject:antenna" + std::string(39, ' ') + "4 messages, by date");
    expectText(pg, 1, 1, "Query: subject:antenna", hi(), bg());
    // The frame's borders on rows 2 and 22 leave rows 3 to 21 for records, which makes the page of
    // 19 that the paging test counts on.
    testsupport::expectFrame(pg, 2, 1, 22, 80, hi());
    // The current row in the highlight, the others in the normal colour.
    EXPECT_EQ(rowTrim(pg, kFirst), "\xB3  921102.CDR   10    1992-11-02 Pavel Ostrow       Antenna                    \xB3");
    // The bar swaps the colours: the background colour writes on the highlight. A text mode
    // background has only three bits, so & 7 drops the bright bit; a highlight of 14 would give a
    // bar of 6.
    expectText(pg, kFirst, 2, "  921102.CDR", bg(), hi() & 7);
    expectText(pg, kFirst + 1, kFileCol, "921102.CDR   11    1992-11-02 Greta Lind", fg(), bg());
    expectText(pg, kFirst + 1, kSubjectCol, "Re: Antenna", fg(), bg());
    // The row after the fourth match is blank between its borders, which shows that no fifth
    // record was listed.
    EXPECT_EQ(rowTrim(pg, kFirst + 4), "\xB3" + std::string(78, ' ') + "\xB3");
    // The keys in the highlight colour, what they do in the normal one.
    expectText(pg, 24, 29, "Enter", hi(), bg());
    expectText(pg, 24, 34, " read  ", fg(), bg());
    expectText(pg, 25, 1, "T", hi(), bg());
    expectText(pg, 25, 2, " thread  ", fg(), bg());
}

TEST_F(ListTest, SpaceMarksAndMovesDownStarMarksAllMinusClearsSortTurnsTheOrder) {
    // Keys are queued before the run, since run() returns as soon as the browser waits with none
    // left. Later keys are queued the same way before more(), which goes on with the same browser
    // and so keeps its marks, sort and row.
    keys.type(" ");
    EXPECT_FALSE(run("*"));
    // 0xFB is the check mark of code page 437. It stands in column 2, just inside the frame and
    // before the file name.
    EXPECT_EQ(glyph(shown(), kFirst, 2), 0xFB);
    EXPECT_EQ(testsupport::fgAt(shown(), kFirst, 2), hi());
    expectText(shown(), kFirst + 1, 4, "921014.LNH", bg(), hi() & 7);  // the current row moved down
    EXPECT_NE(rowTrim(shown(), 1).find("11 messages, 1 marked, by date"), std::string::npos);

    keys.type("*");
    EXPECT_FALSE(more());
    // Eleven rows are the six messages of one file and the five of the other; all fit on one page,
    // so the loop sees each mark.
    for (int r = kFirst; r < kFirst + 11; ++r) EXPECT_EQ(glyph(shown(), r, 2), 0xFB) << r;
    EXPECT_NE(rowTrim(shown(), 1).find("11 marked"), std::string::npos);
    keys.type("-");
    EXPECT_FALSE(more());
    for (int r = kFirst; r < kFirst + 11; ++r) EXPECT_EQ(glyph(shown(), r, 2), ' ') << r;

    // S: the next sortable field, number: the BlueWave file's 10 before 921014.LNH's 300.
    keys.type("s");
    EXPECT_FALSE(more());
    EXPECT_NE(rowTrim(shown(), 1).find("by number"), std::string::npos);
    // By date the October file came first; by number 10 to 14 take the first five rows and 300
    // falls to the sixth, kFirst + 5. The bar is expected on the top row, though the space had
    // moved it to the second.
    expectText(shown(), kFirst, kFileCol, "921102.CDR   10", bg(), hi() & 7);
    expectText(shown(), kFirst + 5, kFileCol, "921014.LNH   300", fg(), bg());
}

TEST_F(ListTest, EscOrXEndsTheRunWithStatusZero) {
    keys.type("x");
    EXPECT_TRUE(run("*"));
    // The status is there only if the browser returned. run() clears it at its start, so the check
    // after Esc cannot pass on the value that x left.
    EXPECT_EQ(ended, screenlib::ExitStatus::UserEnded);
    freshMachine();
    keys.esc();
    EXPECT_TRUE(run("*"));
    EXPECT_EQ(ended, screenlib::ExitStatus::UserEnded);
}

TEST_F(ListTest, AQueryThatCannotBeReadShowsWhyAndTheLineAgainForEditing) {
    EXPECT_FALSE(run("subject:\"seed"));
    const auto& pg = shown();
    // The reason stands on row 24, below the query line on row 23, so both can be read while the
    // query is mended.
    expectText(pg, 24, 1, "cannot read the query: a quoted phrase has no closing \"", alarm(), bg());
    expectText(pg, 23, 1, "Query? subject:\"seed", hi(), bg());
    // Mended at the end of the line, the query opens its list.
    keys.type("\"").enter();
    EXPECT_FALSE(more());
    EXPECT_EQ(rowTrim(shown(), 1).substr(0, 21), "Query: subject:\"seed\"");
    // The three are 300, 303 and 305: a plain search takes the Kitchen message too, which the
    // thread rule keeps apart.
    EXPECT_NE(rowTrim(shown(), 1).find("3 messages"), std::string::npos);
    // Without a query the line asks for one; / brings it back with the last.
    keys.type("/");
    EXPECT_FALSE(more());
    expectText(shown(), 23, 1, "Query? subject:\"seed\"", hi(), bg());
}

TEST_F(ListTest, WithoutAQueryTheQueryLineAsksAndEscThereEnds) {
    EXPECT_FALSE(run(""));
    expectText(shown(), 23, 1, "Query? ", hi(), bg());
    keys.type("tower").enter();
    EXPECT_FALSE(more());
    expectText(shown(), kFirst, kSubjectCol, "Tower", bg(), hi() & 7);
    // The slash opens the query line over the list of one match. True from more() means that the
    // browser ended, not that it ran out of keys.
    keys.type("/").esc().esc();
    EXPECT_TRUE(more());
}

TEST_F(ListTest, TheThreadOfABbsReplyChainIsItsTreeByReplyNumbers) {
    // By date the Gardeners' Corner messages are 300 to 304, so two Downs from the first row reach
    // 302.
    keys.key(scanKey(scan::Down)).key(scanKey(scan::Down)).type("t");  // 302, two replies deep
    EXPECT_FALSE(run("area:gardeners"));
    const auto& pg = shown();
    // The title names the start of the thread, 300, not the message T was pressed on. The space at
    // the end of the compared text makes sure that the number ends there.
    EXPECT_EQ(rowTrim(pg, 1).substr(0, 25), "Thread of 921014.LNH 300 ");
    // Four of the five listed messages belong to the thread: 304 has a subject of its own and
    // answers none of them.
    EXPECT_NE(rowTrim(pg, 1).find("4 messages"), std::string::npos);
    expectText(pg, kFirst, kSubjectCol, "Seed swap", fg(), bg());
    expectText(pg, kFirst + 1, kSubjectCol, "  Beans", fg(), bg());
    // The subject is indented by two spaces for each step from the start, so 302 at depth 2 gets
    // four. The bar stays on the same message.
    expectText(pg, kFirst + 2, kSubjectCol, "    Which beans?", bg(), hi() & 7);  // where T was pressed
    expectText(pg, kFirst + 3, kSubjectCol, "  Re: Seed swap", fg(), bg());
    EXPECT_EQ(rowTrim(pg, kFirst + 4), "\xB3" + std::string(78, ' ') + "\xB3");
    // Esc goes back to the list at the same row.
    keys.esc();
    EXPECT_FALSE(more());
    expectText(shown(), kFirst + 2, kSubjectCol, "Which beans?", bg(), hi() & 7);
}

TEST_F(ListTest, TheThreadOfABlueWaveMessageFollowsItsSubject) {
    // End goes to the last of the five by date, number 14, the deepest of the chain.
    keys.key(scanKey(scan::End)).type("t");
    EXPECT_FALSE(run("area:radio"));
    const auto& pg = shown();
    EXPECT_EQ(rowTrim(pg, 1).substr(0, 23), "Thread of 921102.CDR 10");
    expectText(pg, kFirst, kSubjectCol, "Antenna", fg(), bg());
    expectText(pg, kFirst + 1, kSubjectCol, "  Re: Antenna", fg(), bg());
    expectText(pg, kFirst + 2, kSubjectCol, "    RE: Antenna", fg(), bg());
    // With no reply numbers to go by, each message of the subject hangs under the one before it:
    // 10, 11, 13 and 14 have depths 0 to 3, hence six spaces here. Number 12, Tower, is left out
    // although its date lies between them.
    expectText(pg, kFirst + 3, kSubjectCol, "      Re^2: antenna", bg(), hi() & 7);
    EXPECT_EQ(rowTrim(pg, kFirst + 4), "\xB3" + std::string(78, ' ') + "\xB3");
}

// A list far longer than a screen, its records made directly.
class LongListTest : public PostviewTest {
protected:
    // Writes header records straight to the import file and imports them without an archive; the
    // list needs no message text. The numbers run from 1000 to 1999. The dates are all the same,
    // so the date sort has only ties, and the tests expect these in the order of the numbers.
    void SetUp() override {
        std::string file;
        for (int i = 0; i < kCount; ++i) {
            const auto l = testsupport::olxMessage("Board", "01-02-93 10:00", std::to_string(1000 + i), "From " + std::to_string(i),
                                                   "All", "Subject " + std::to_string(i), "Area", "");
            // The record is made from elements 1 to 5 of the message's lines; element 0 is left
            // out.
            file += messages::headerRecord("930102.BRD", {l[1], l[2], l[3], l[4], l[5]}, messages::ReaderFormat::Olx) + "\r\n";
        }
        testsupport::writeFile(importPath(), file);
        ASSERT_EQ(hdrbase({"import"}).status, 0);
    }
    // The numbers in the paging test follow from this count: the last is 1000 + 1000 - 1 = 1999,
    // and the last page of 19 begins at 1999 - 18 = 1981.
    static constexpr int kCount = 1000;
};

TEST_F(LongListTest, PagesTurnAndEndShowsTheLastPage) {
    EXPECT_FALSE(run("*"));
    EXPECT_NE(rowTrim(shown(), 1).find("1000 messages"), std::string::npos);
    keys.key(scanKey(scan::PgDn));
    EXPECT_FALSE(more());
    // The next page of 19, the current row moved by as much.
    expectText(shown(), kFirst, kFileCol, "930102.BRD   1019", bg(), hi() & 7);
    keys.key(scanKey(scan::End));
    EXPECT_FALSE(more());
    // The last page is a full one with the bar on its bottom row, not a short remainder after
    // whole pages.
    expectText(shown(), kFirst, kFileCol, "930102.BRD   1981", fg(), bg());
    expectText(shown(), kFirst + 18, kFileCol, "930102.BRD   1999", bg(), hi() & 7);
    // Up takes the bar from 1999 to 1998, on row kFirst + 17; PgUp takes page and bar back by 19,
    // so 1979 stands on that same row.
    keys.key(scanKey(scan::Up)).key(scanKey(scan::PgUp));
    EXPECT_FALSE(more());
    expectText(shown(), kFirst + 17, kFileCol, "930102.BRD   1979", bg(), hi() & 7);
    keys.key(scanKey(scan::Home));
    EXPECT_FALSE(more());
    expectText(shown(), kFirst, kFileCol, "930102.BRD   1000", bg(), hi() & 7);
}

// A message read, with its hits.
class MessageTest : public PostviewTest {
protected:
    // Message 500 has 40 body lines, of which 15 and 30 hold the word searched for; with its
    // subject that makes three hits. Message 501 is short and gives Right and Left somewhere to
    // go.
    void SetUp() override {
        std::string body;
        for (int i = 1; i <= 40; ++i) body += "Line " + std::to_string(i) + (i % 15 == 0 ? " of Tomato seed\r\n" : "\r\n");
        body.resize(body.size() - 2);
        const std::string file = testsupport::dosText(testsupport::join({
            testsupport::olxMessage("Board", "10-14-92 09:00", "500", "Marta Quayle", "All", "Tomatoes", "Garden", body),
            testsupport::olxMessage("Board", "10-15-92 09:00", "501", "Tobias Wren", "All", "Tomato seed", "Garden",
                                    "A word on tomato seed."),
        }));
        archive({{"921014.LNH", file}});
    }
};

TEST_F(MessageTest, TheMessageShowsItsLinesWithTheQuerysWordsHighlighted) {
    keys.enter();
    EXPECT_FALSE(run("tomato*"));
    const auto& pg = shown();
    EXPECT_EQ(rowTrim(pg, 1).substr(0, 50), "921014.LNH  500  10-14-92 09:00   line 1 of 48   3");
    expectText(pg, 1, 71, "not marked", hi(), bg());
    EXPECT_EQ(rowTrim(pg, 3), " BBS: Board");
    // The subject's word in the highlight, the rest of its line in the normal colour.
    expectText(pg, 7, 1, "Subj: ", fg(), bg());
    expectText(pg, 7, 7, "Tomatoes", hi(), bg());
    expectText(pg, 9, 1, "Line 1", fg(), bg());
    // n goes to the next hit, two lines above it in view; N back.
    keys.type("n").type("n");
    EXPECT_FALSE(more());
    EXPECT_EQ(rowTrim(shown(), 4), "Line 15 of Tomato seed");
    expectText(shown(), 4, 12, "Tomato", hi(), bg());
    expectText(shown(), 4, 18, " seed", fg(), bg());
    EXPECT_NE(rowTrim(shown(), 1).find("line 20 of 48"), std::string::npos);
    keys.type("N");
    EXPECT_FALSE(more());
    EXPECT_NE(rowTrim(shown(), 1).find("line 4 of 48"), std::string::npos);
    // End shows the last lines; Home the first.
    keys.key(scanKey(scan::End));
    EXPECT_FALSE(more());
    // Rows 2 to 23 show 22 lines, so the last full view begins at 48 - 22 + 1 = 27.
    EXPECT_NE(rowTrim(shown(), 1).find("line 27 of 48"), std::string::npos);
    keys.key(scanKey(scan::Home));
    EXPECT_FALSE(more());
    EXPECT_NE(rowTrim(shown(), 1).find("line 1 of 48"), std::string::npos);
}

TEST_F(MessageTest, RightAndLeftGoToTheNextAndPreviousMessageSpaceMarksEscBackToTheSameRow) {
    keys.enter().key(scanKey(scan::Right));
    EXPECT_FALSE(run("tomato*"));
    EXPECT_EQ(rowTrim(shown(), 1).substr(0, 16), "921014.LNH  501 ");
    EXPECT_EQ(rowTrim(shown(), 9), "A word on tomato seed.");
    expectText(shown(), 9, 11, "tomato", hi(), bg());
    keys.type(" ");
    EXPECT_FALSE(more());
    // The word ends in column 80, as "not marked" does from column 71; it therefore starts four
    // columns further right.
    expectText(shown(), 1, 75, "marked", hi(), bg());
    keys.type(",");
    EXPECT_FALSE(more());
    EXPECT_EQ(rowTrim(shown(), 1).substr(0, 16), "921014.LNH  500 ");
    keys.key(scanKey(scan::Right)).esc();
    EXPECT_FALSE(more());
    // The list's bar follows the message last read: Enter was pressed on 500, but Esc comes back
    // to 501 on the second row, with the mark set while reading.
    expectText(shown(), kFirst + 1, 2, "\xFB 921014.LNH", bg(), hi() & 7);
}

TEST_F(MessageTest, AMessageThatCannotBeReadSaysWhyInTheAlarmColour) {
    // A record of a file that the archive does not hold.
    const auto l = testsupport::olxMessage("Board", "10-16-92 09:00", "777", "Ina Farrow", "All", "Lost", "Garden", "");
    // This import adds the header record only; the archive made by SetUp still holds just
    // 921014.LNH.
    testsupport::writeFile(importPath(), messages::headerRecord("921016.LNH", {l[1], l[2], l[3], l[4], l[5]},
                                                                messages::ReaderFormat::Olx) + "\r\n");
    ASSERT_EQ(hdrbase({"import"}).status, 0);
    keys.enter();
    EXPECT_FALSE(run("number:777"));
    expectText(shown(), 1, 1, "921016.LNH  777  10-16-92 09:00   line 0 of 0", hi(), bg());
    expectText(shown(), 2, 1, "cannot read 921016.LNH: the archive ", alarm(), bg());
    // The reason runs on over the rows below, whole.
    const std::string said = testsupport::row(shown(), 2) + testsupport::row(shown(), 3) + testsupport::row(shown(), 4);
    EXPECT_NE(said.find("holds no such file"), std::string::npos) << said;
}

TEST_F(MessageTest, AMemberChangedSinceTheImportIsSaidInTheAlarmColourNotShownByItsOldPlace) {
    // The member is replaced behind the database's back: the same name, other
    // bytes, so its stored places no longer hold.
    testsupport::writeFile(scratch / "work" / "921014.LNH",
                           testsupport::dosText(testsupport::join({testsupport::olxMessage(
                               "Board", "10-20-92 09:00", "900", "Dora Keel", "All", "Bread", "Garden", "Other text.")})));
    // With -j zip stores the bare file name, so the new file replaces the member of that name. No
    // import follows, and the database keeps the old records.
    const auto zip = testsupport::run(
        {"zip", "-q", "-j", (scratch / "archive" / "MSGS.ZIP").string(), (scratch / "work" / "921014.LNH").string()});
    ASSERT_EQ(zip.status, 0) << zip.err;
    keys.enter();
    EXPECT_FALSE(run("tomato*"));
    // The heading still shows number and date of 500, as they come from the database; only the
    // text is refused, hence no lines.
    expectText(shown(), 1, 1, "921014.LNH  500  10-14-92 09:00   line 0 of 0", hi(), bg());
    const std::string said = testsupport::row(shown(), 2) + testsupport::row(shown(), 3);
    EXPECT_NE(said.find("921014.LNH changed in the archive since it was indexed; run hdrbase import --archive"),
              std::string::npos)
        << said;
    expectText(shown(), 2, 1, "cannot read 921014.LNH", alarm(), bg());
    EXPECT_EQ(said.find("Other text"), std::string::npos);
}

TEST_F(MessageTest, WWritesTheMarkedAsTheInquiryFileThatHdrbaseInquiryWrites) {
    useShortPaths();
    // Each space marks a message and moves down, so both are marked when w is pressed.
    keys.type(" ").type(" ").type("w");
    EXPECT_FALSE(run("*"));
    const std::string written = testsupport::readFile(inquiryPath());
    EXPECT_EQ(written, "921014.LNH    500  \r\n921014.LNH    501  \r\n");
    EXPECT_EQ(rowTrim(shown(), 23), "2 entries written to dbdata\\INQUIRY.TXT; in postrak: I, F, G finds them.");
    // The query * finds just the two marked messages, so hdrbase's file must equal the one
    // postview wrote, byte for byte.
    ASSERT_EQ(hdrbase({"inquiry", "*"}).status, 0);
    EXPECT_EQ(testsupport::readFile(inquiryPath()), written);
}

TEST_F(MessageTest, WhatCannotBeWrittenIsSaidInTheAlarmColourAndTheListStays) {
    // An inquiry file that is a directory: hdrbase's own words.
    std::filesystem::remove(inquiryPath());
    // A directory under the file's name cannot be opened for writing, so the write fails whatever
    // the user's rights are.
    std::filesystem::create_directory(inquiryPath());
    keys.type("w");
    EXPECT_FALSE(run("*"));
    expectText(shown(), 23, 1, "cannot write the inquiry file ", alarm(), bg());
    // The failed write leaves the list on screen with the bar on the first record.
    expectText(shown(), kFirst, kFileCol, "921014.LNH", bg(), hi() & 7);
    // An output file in a directory that is not there: the machine's error number.
    keys.type("a");
    // The name line comes with a name already in it; the Backspaces empty it so that the typed
    // path stands alone.
    for (std::size_t i = 0; i < 255; ++i) keys.key(screenlib::kBackspace);
    keys.type("nowhere\\out.txt").enter();
    EXPECT_FALSE(more());
    expectText(shown(), 23, 1, "Error 76: Path not found", alarm(), bg());
    EXPECT_NE(rowTrim(shown(), 1).find("2 messages"), std::string::npos);
}

TEST_F(MessageTest, AAppendsAndPPrintsEachMessageAsPostraksDiskAndPrinterRoutes) {
    const auto lpt = scratch / "lpt1";
    // Sends the printer's output to a file of the scratch directory. The variable has to last
    // until p has printed, so it is held to the end of the test.
    testsupport::ScopedEnv env("DOS_LPT1", lpt.string());
    // Nothing is marked, so a takes the message of the current row, 501 after one Down.
    keys.key(scanKey(scan::Down)).type("a");
    const std::string out = (scratch / "out.txt").string();
    for (std::size_t i = 0; i < 255; ++i) keys.key(screenlib::kBackspace);  // the offered name
    keys.type(out).enter();
    EXPECT_FALSE(run("*"));
    const std::string message501 = "ptrktemp\\921014.LNH  \r\n" + std::string(78, '-') + "\r\n";
    const std::string appended = testsupport::readFile(out);
    EXPECT_EQ(appended.substr(0, message501.size()), message501);
    EXPECT_NE(appended.find("A word on tomato seed.\r\n"), std::string::npos);
    keys.type("p");
    EXPECT_FALSE(more());
    // Both routes must give the same bytes. It also shows that a left the bar on 501, as p takes
    // the current message too.
    EXPECT_EQ(testsupport::readFile(lpt), appended);
}

}  // namespace
