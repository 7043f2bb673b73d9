// The header records of both reader formats, the extraction screens, the closing screen.
#include <cmath>

#include "converter_fixture.h"

using convtest::dosLines;
using convtest::HarvstTest;
using convtest::recordWith;
using messages::HeaderBlock;
using messages::ReaderFormat;
using converter::Step;
using testsupport::fgAt;
using testsupport::Page;
using testsupport::row;
using testsupport::rowTrim;
using testsupport::text;

namespace {

// A line of blanks with texts at the given columns, ending after the last text.
std::string lineWith(const std::map<int, std::string>& at) {
    std::string l;
    // The map hands over the columns in rising order, so where two texts overlap the later one
    // wins: " Date: " fills columns 1 to 7 and a text at 7 then replaces its last blank.
    for (const auto& [col, text] : at) {
        // The line has to grow first, because replace throws when its position lies past the end
        // of the string.
        if (l.size() < static_cast<std::size_t>(col - 1 + text.size())) l.resize(col - 1 + text.size(), ' ');
        l.replace(static_cast<std::size_t>(col - 1), text.size(), text);
    }
    return l;
}

// Held as a std::string so that + can join it with literals and other strings.
const std::string kMark(messages::kAreaMark);

// The values start at columns 7 and 44, where the OLX format is read; the labels before them never
// reach the record. olxRecord called with the same bbs and number gives the record expected from
// this block.
HeaderBlock olxBlock(const std::string& bbs, const std::string& number = "1234") {
    return {lineWith({{1, " BBS: "}, {7, bbs}}),
            lineWith({{1, " Date: "}, {7, "10-15-92 21:14  "}, {30, "Number: "}, {44, number}}),
            lineWith({{1, " From: "}, {7, "JOHN DOE"}, {36, "Refer: "}, {44, "1200"}}),
            lineWith({{1, " To:   "}, {7, "ALL"}}),
            lineWith({{1, " Subj: "}, {7, "Header test"}, {36, "Conf: "}, {44, "General Chatter"}})};
}

// The entries lie end to end: name 12 wide, BBS 25, date 16, number 5, three texts of 25,
// reference 5, conference 25. That fills columns 1 to 163 and leaves 164 blank. The date carries
// two trailing blanks to make up its 16.
std::string olxRecord(const std::string& name, const std::string& bbs, const std::string& number = "1234") {
    return recordWith({{1, name}, {13, bbs}, {38, "10-15-92 21:14  "}, {54, number}, {59, "JOHN DOE"},
                       {84, "ALL"}, {109, "Header test"}, {134, "1200"}, {139, "General Chatter"}});
}

// The letters at column 60 stand in for date and time so that each column can be told apart in the
// result. A to H (60 to 67) become the date and K to O (70 to 74) the time, while I, J and P are
// dropped.
HeaderBlock blueWaveBlock(const std::string& area, const std::string& number = "00042") {
    return {kMark + area,
            lineWith({{1, "  Msg#: "}, {9, number}, {20, "Date: "}, {60, "ABCDEFGHIJKLMNOP"}}),
            lineWith({{1, "  From: "}, {9, "JOHN DOE"}}),
            lineWith({{1, "    To: "}, {9, "ALL"}}),
            lineWith({{1, "  Subj: "}, {9, "Header test"}})};
}

// This format supplies neither a BBS name nor a reference number, so both places hold "NA" and the
// area goes where OLX has its conference. The date entry is rebuilt as 8 characters, " (", 5
// characters and ")", again 16 in all.
std::string blueWaveRecord(const std::string& name, const std::string& area, const std::string& number = "00042") {
    return recordWith({{1, name}, {13, "NA"}, {38, "ABCDEFGH (KLMNO)"}, {54, number}, {59, "JOHN DOE"},
                       {84, "ALL"}, {109, "Header test"}, {134, "NA"}, {139, area}});
}

// Overloads the screen helper text brought in above; the argument types decide which one a call
// gets. Here it gives the five lines of a block as they stand in a file, each ended with carriage
// return and line feed.
std::string text(const HeaderBlock& b) { return dosLines({b[0], b[1], b[2], b[3], b[4]}); }

}  // namespace

TEST(HeaderRecord, EntriesAtTheirColumnsForBothFormats) {
    EXPECT_EQ(messages::headerRecord("921015.LNH", olxBlock("Lantern Hill BBS"), ReaderFormat::Olx),
              olxRecord("921015.LNH", "Lantern Hill BBS"));
    EXPECT_EQ(messages::headerRecord("921015.LNH", blueWaveBlock("FIDO Net Mail"), ReaderFormat::BlueWave),
              blueWaveRecord("921015.LNH", "FIDO Net Mail"));
}

TEST(HeaderRecord, EntriesAreCutShortOrMissingAsTheLinesAre) {
    struct Case {
        const char* what;
        HeaderBlock block;
        ReaderFormat format;
        std::string expected;
    };
    // Longer than the last column read from a line, so each entry is filled to its width and a
    // wrong width or start would show in the neighbouring entry.
    const std::string x200(200, 'X');
    // A line too short for an entry leaves blanks, never an error. " Date:10-15" has its sixth
    // character at the colon, so "10-15" is read from column 7. The brackets of the BlueWave date
    // are added whatever was found: nothing gives " ()", and "10/15/92 (2" gives "10/15/92", then
    // "2" between new brackets. In the last case the 80 X's are the number and three texts, 5 + 3
    // * 25, from column 54 to 133.
    const std::vector<Case> cases = {
        {"BBS name cut to 25, number of 3 leaves blanks",
         {" BBS: ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", lineWith({{44, "123"}}), "", "", ""}, ReaderFormat::Olx,
         recordWith({{1, "A.B"}, {13, "ABCDEFGHIJKLMNOPQRSTUVWXY"}, {54, "123"}})},
        {"lines ending inside or before an entry",
         {" BBS:", " Date:10-15", " From:JO", " To:", lineWith({{7, "Subj"}, {44, "Gen"}})}, ReaderFormat::Olx,
         recordWith({{1, "A.B"}, {38, "10-15"}, {59, "JO"}, {109, "Subj"}, {139, "Gen"}})},
        {"every entry full: columns 13 to 163, 164 blank", {x200, x200, x200, x200, x200}, ReaderFormat::Olx,
         recordWith({{1, "A.B"}, {13, std::string(151, 'X')}})},
        {"BlueWave second line shorter than 60",
         {kMark + "Area", lineWith({{9, "42"}, {40, "Date"}}), "", "", ""}, ReaderFormat::BlueWave,
         recordWith({{1, "A.B"}, {13, "NA"}, {38, " ()"}, {54, "42"}, {134, "NA"}, {139, "Area"}})},
        {"BlueWave second line ending inside the piece",
         {kMark, lineWith({{60, "10/15/92 (2"}}), "", "", ""}, ReaderFormat::BlueWave,
         recordWith({{1, "A.B"}, {13, "NA"}, {38, "10/15/92 (2)"}, {134, "NA"}})},
        {"BlueWave every entry full", {x200, x200, x200, x200, x200}, ReaderFormat::BlueWave,
         recordWith({{1, "A.B"}, {13, "NA"}, {38, "XXXXXXXX (XXXXX)"}, {54, std::string(80, 'X')}, {134, "NA"},
                     {139, std::string(25, 'X')}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string r = messages::headerRecord("A.B", c.block, c.format);
        EXPECT_EQ(r, c.expected);
        // Stops here on a wrong length, since back() on an empty string is undefined.
        ASSERT_EQ(r.size(), 164u);
        EXPECT_EQ(r.back(), ' ');
    }
}

TEST(HeaderRecord, ReaderCodeToTheNearestWholeNumber) {
    struct Case {
        double reader;
        std::optional<ReaderFormat> format;
    };
    // Halves go to the even neighbour: 1.5 and 2.5 both become 2, the one code that means
    // BlueWave. After rounding, 0 to 255 is accepted and the rest of that range counts as OLX;
    // -0.4 becomes 0 and passes, while -0.6 becomes -1 and 255.5 becomes 256, which give no
    // format.
    const std::vector<Case> cases = {
        {1, ReaderFormat::Olx},      {2, ReaderFormat::BlueWave},   {0, ReaderFormat::Olx},
        {3, ReaderFormat::Olx},      {255, ReaderFormat::Olx},      {1.5, ReaderFormat::BlueWave},
        {2.5, ReaderFormat::BlueWave}, {2.6, ReaderFormat::Olx},    {-0.4, ReaderFormat::Olx},
        {254.5, ReaderFormat::Olx},  {255.5, std::nullopt},         {-0.6, std::nullopt},
        {-1, std::nullopt},          {300, std::nullopt},           {NAN, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        EXPECT_EQ(messages::readerFormat(c.reader), c.format);
    }
}

TEST_F(HarvstTest, OlxFileGivesOneRecordPerBlockOnScreenAndInTheImportFile) {
    HeaderBlock odd = olxBlock("Second BBS", "77");
    odd[2] = " BBS: a marker inside a block is taken as its third line";
    // The OLX blocks are mixed with plain text, a lone BlueWave marker and a whole BlueWave block,
    // none of which may start a record in this format.
    const std::string content = "Some text before\r\n" + text(olxBlock("Lantern Hill BBS")) + kMark +
                                "Blue Wave area, ignored\r\n" + text(blueWaveBlock("Ignored")) + text(odd) +
                                "the last line\r\n";
    prepareExtraction(content);
    ASSERT_FALSE(runFrom(Step::Extraction));  // waiting for the key after the end texts

    const std::string first = olxRecord("921015.LNH", "Lantern Hill BBS");
    std::string second = olxRecord("921015.LNH", "Second BBS", "77");
    // Offsets count from 0, so 58 is column 59, the sender's entry. The third line supplies both
    // the sender and the reference, so its odd text turns up in both places.
    second.replace(58, 25, "a marker inside a block i");
    second.replace(133, 5, "ts th");  // columns 44 to 48 of that line
    EXPECT_EQ(importFile(), first + "\r\n" + second + "\r\n");

    const int fg = settings.FGCOLOR, hi = settings.HICOLOR;
    EXPECT_EQ(rowTrim(shown(), 1), "Header data for the following messages will be extracted into a file");
    EXPECT_EQ(rowTrim(shown(), 2), "called A4-IN.TXT, which may then be imported to the");
    EXPECT_EQ(rowTrim(shown(), 3), "Alpha 4 (v. 1)  MSGHEAD data base.");
    EXPECT_EQ(fgAt(shown(), 1, 1), fg);
    EXPECT_EQ(fgAt(shown(), 3, 1), hi);
    EXPECT_EQ(fgAt(shown(), 3, 17), hi);  // HEADERNAME
    EXPECT_EQ(fgAt(shown(), 3, 24), fg);
    EXPECT_EQ(rowTrim(shown(), 4), "");
    // A record of 164 characters takes two full rows of 80 and 4 columns of a third. Each record
    // therefore moves the next one down three rows: 5, 8, then the end text at 11.
    EXPECT_EQ(row(shown(), 5) + row(shown(), 6) + text(shown(), 7, 1, 4), first);
    EXPECT_EQ(row(shown(), 8) + row(shown(), 9) + text(shown(), 10, 1, 4), second);
    EXPECT_EQ(text(shown(), 7, 5, 76), std::string(76, ' '));
    EXPECT_EQ(fgAt(shown(), 5, 1), fg);
    EXPECT_EQ(rowTrim(shown(), 11), "End of run. Header data extraction completed.");
    EXPECT_EQ(rowTrim(shown(), 12), "Press any key to continue.");
    EXPECT_EQ(fgAt(shown(), 11, 1), fg);
}

TEST_F(HarvstTest, BlueWaveFileIgnoresOlxMarkers) {
    // Must be set before prepareExtraction, which hands the settings to the program.
    settings.READER = 2;
    const std::string content = text(olxBlock("Ignored")) + text(blueWaveBlock("FIDO Net Mail", "9")) + "end\r\n";
    prepareExtraction(content, "X.BW");
    ASSERT_FALSE(runFrom(Step::Extraction));
    EXPECT_EQ(importFile(), blueWaveRecord("X.BW", "FIDO Net Mail", "9") + "\r\n");
    // The recorded frames are searched as well as the final screen, because a record could have
    // been shown and cleared again.
    EXPECT_LT(keys.findFrame("Ignored"), 0) << "no record of the OLX block was shown";
    EXPECT_EQ(rowTrim(shown(), 8), "End of run. Header data extraction completed.");
}

TEST_F(HarvstTest, SevenBlocksFillAPageThenPauseFiveSecondsForTheSecond) {
    std::string content;
    for (int i = 1; i <= 7; ++i) content += text(olxBlock("BBS " + std::to_string(i)));
    content += "end\r\n";
    prepareExtraction(content);
    ASSERT_FALSE(runFrom(Step::Extraction));
    // No key is typed, so the pause runs its full length on the scripted clock.
    EXPECT_EQ(keys.now(), 5);

    // The first page has been cleared by the time the run waits, so it is looked up among the
    // recorded frames.
    const int full = keys.findFrame("BBS 6");
    ASSERT_GE(full, 0);
    const Page& page = frame(static_cast<std::size_t>(full));
    for (int i = 1; i <= 6; ++i) {
        // Six records of three rows fill rows 5 to 22; the sixth starts at 5 + 3 * 5 = 20.
        const int top = 5 + 3 * (i - 1);
        SCOPED_TRACE(top);
        EXPECT_EQ(text(page, top, 13, 5), "BBS " + std::to_string(i));
    }
    EXPECT_EQ(text(page, 1, 1, 11), "Header data");

    EXPECT_EQ(rowTrim(shown(), 1), "Header data for the following messages will be extracted into a file");
    EXPECT_EQ(row(shown(), 5) + row(shown(), 6) + text(shown(), 7, 1, 4), olxRecord("921015.LNH", "BBS 7"));
    EXPECT_EQ(rowTrim(shown(), 8), "End of run. Header data extraction completed.");
    const std::string written = importFile();
    // One line end per record: the page change neither lost a record nor wrote one twice.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 7);
}

TEST_F(HarvstTest, EndOfTheFileInsideAndAfterHeaderBlocks) {
    const std::string block = text(olxBlock("Kept"));
    const HeaderBlock b = olxBlock("Cut");
    struct Case {
        const char* what;
        std::string content;
        int records;
        int error;  // 0: the normal end
    };
    // The last line of a file is not tested for a marker, so a marker there ends the run normally.
    // One line earlier the marker is seen, the block is begun, and running out of lines gives
    // error 62. The record of the complete block before it is kept in both cases.
    const std::vector<Case> cases = {
        {"empty file", "", 0, 0},
        {"one line, never examined", " BBS: only line\r\n", 0, 0},
        {"no marker at all", "a\r\nb\r\nc\r\n", 0, 0},
        {"block ending at the last line", block, 1, 0},
        {"block ending at the last line, no line end", block.substr(0, block.size() - 2), 1, 0},
        {"marker on the last line", block + "text\r\n BBS: last\r\n", 1, 0},
        {"file ending two lines into a block", block + dosLines({b[0], b[1], b[2]}), 1, 62},
        {"marker on the line before the last", block + dosLines({b[0], b[1]}), 1, 62},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new program comes first, as prepareExtraction sets up the program object that exists
        // when it is called.
        fresh();
        prepareExtraction(c.content, "T.X");
        EXPECT_FALSE(runFrom(Step::Extraction)) << "the run ended";
        const auto& s = shown();
        const std::string written = importFile();
        // 166 is the record's 164 characters plus carriage return and line feed.
        EXPECT_EQ(written.size(), static_cast<std::size_t>(166 * c.records));
        if (c.records) {
            EXPECT_EQ(written.substr(0, 166), olxRecord("T.X", "Kept") + "\r\n");
            EXPECT_EQ(row(s, 5) + row(s, 6) + text(s, 7, 1, 4), olxRecord("T.X", "Kept"))
                << "the record is shown before the end texts or the error report";
        }
        // The end text follows the last record directly: row 5 with no record, row 8 with one.
        const int after = 5 + 3 * c.records;
        if (c.error == 0) {
            EXPECT_EQ(rowTrim(s, after), "End of run. Header data extraction completed.");
            EXPECT_EQ(rowTrim(s, 17), "");
        } else {
            EXPECT_EQ(text(s, 17, 5, 20), "Error is number  62 ");
            EXPECT_EQ(text(s, 21, 5, 54), "Error 62  occured. See Runbook manual for explanation.");
        }
    }
}

TEST_F(HarvstTest, ReaderOutOfRangeIsNumber5AtTheFirstLine) {
    for (float reader : {300.0f, -1.0f}) {
        SCOPED_TRACE(reader);
        fresh();
        prepareExtraction(text(olxBlock("Never")) + "end\r\n", "T.X");
        // Changed after prepareExtraction so that the settings handed over inside it cannot undo
        // the value.
        h.s.READER = reader;
        // The key has to be queued before the run, since runFrom gives up with false once the
        // program waits and nothing is left to type.
        keys.type("q");
        EXPECT_TRUE(runFrom(Step::Extraction)) << "any key ends the run";
        const auto& s = shown();
        EXPECT_EQ(text(s, 17, 5, 19), "Error is number  5 ");
        EXPECT_EQ(text(s, 21, 5, 53), "Error 5  occured. See Runbook manual for explanation.");
        EXPECT_EQ(rowTrim(s, 5), "");  // right below the heading: no record
        EXPECT_EQ(importFile(), "");
    }
}

TEST_F(HarvstTest, MissingSavedMessagesShowRows17To20AndOnlyEscOrEnterEnd) {
    prepareExtraction("");
    // prepareExtraction has just written an empty file, which would end normally; removing it
    // leaves the finished start-up state with no file to open.
    std::filesystem::remove(scratch / "work" / "921015.LNH");
    ASSERT_FALSE(runFrom(Step::Extraction));
    const int al = settings.ALARMCOLOR, hi = settings.HICOLOR;
    EXPECT_EQ(rowTrim(shown(), 17), "    Error is number  53");
    EXPECT_EQ(rowTrim(shown(), 18), "    No file reader\\SAVED.TXT was found. Probably no messages were");
    EXPECT_EQ(rowTrim(shown(), 19), "    saved during run of  OLX (or OLXTD) or SLMR , or they were saved");
    EXPECT_EQ(rowTrim(shown(), 20), "    under another name. Press Esc or Enter to terminate run.");
    EXPECT_EQ(rowTrim(shown(), 21), "");
    EXPECT_EQ(fgAt(shown(), 18, 5), al);
    EXPECT_EQ(fgAt(shown(), 18, 13), hi);
    EXPECT_EQ(fgAt(shown(), 18, 29), al);
    // The reader's name is highlighted together with the blanks around it, columns 25 to 48; the
    // comma at 49 is back in the alarm colour.
    EXPECT_EQ(fgAt(shown(), 19, 25), hi);
    EXPECT_EQ(fgAt(shown(), 19, 49), al);
    EXPECT_EQ(fgAt(shown(), 20, 5), al);

    struct Case {
        std::string name;
        std::string last;
        bool ends;
    };
    const std::vector<Case> cases = {
        {"921015.LNH", "\x1b", true},
        {"921015.LNH", "\r", true},
        {"921015.LNH", "n", false},
        // A name into a directory that is not there: the copy was never made.
        {"SUB\\X.Y", "\r", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " then key " + std::to_string(c.last[0]));
        fresh();
        // Calls skipStartup directly, because prepareExtraction would create the file whose
        // absence is being tested.
        h.skipStartup(settings, c.name);
        // The first three keys, F1 among them, must be passed over; the last one decides whether
        // the run ends.
        keys.type("x").key(screenlib::scanKey(screenlib::scan::F1)).key(" ").type(c.last);
        EXPECT_EQ(runFrom(Step::Extraction), c.ends);
        if (c.ends) {
            EXPECT_EQ(ended, screenlib::ExitStatus::ErrorReport);
        }
        // Had an earlier key ended the run, the later ones would still be waiting in the script.
        EXPECT_TRUE(keys.scriptEmpty());
        EXPECT_EQ(text(shown(), 17, 5, 20), "Error is number  53 ");
    }
}

TEST_F(HarvstTest, ClosingScreenNamesTheScriptCommandAndAKeyEndsTheRun) {
    // The closing screen is still expected to say "Alpha 4", so its wording does not follow this
    // setting.
    settings.DBNAME = "Another DB ";
    prepareExtraction(text(olxBlock("Kept")) + "end\r\n");
    keys.type("k").type("k");  // the key after the end texts, the key of the closing screen
    ASSERT_TRUE(runFrom(Step::Extraction));
    EXPECT_EQ(ended, screenlib::ExitStatus::UserEnded);
    EXPECT_TRUE(keys.scriptEmpty());
    const int fg = settings.FGCOLOR, hi = settings.HICOLOR;
    // With a corner at each end the line is 69 wide, from column 3 to 71; the bytes are the
    // double-line frame characters of the DOS code page.
    const std::string across(67, '\xCD');
    EXPECT_EQ(text(shown(), 2, 3, 69), "\xC9" + across + "\xBB");
    EXPECT_EQ(text(shown(), 10, 3, 69), "\xC8" + across + "\xBC");
    EXPECT_EQ(fgAt(shown(), 2, 3), hi);
    EXPECT_EQ(rowTrim(shown(), 1), "");
    EXPECT_EQ(text(shown(), 5, 5, 58), "Now execute Alpha 4 with script command, OLXINP, to import");
    EXPECT_EQ(fgAt(shown(), 5, 5), fg);
    EXPECT_EQ(fgAt(shown(), 5, 46), hi);
    EXPECT_EQ(fgAt(shown(), 5, 52), fg);
    EXPECT_EQ(text(shown(), 6, 5, 64), "header information and append it to data-base file, (or continue");
    EXPECT_EQ(text(shown(), 7, 5, 66), "processing of OL.BAT file to bring up A4 and the script command.) ");
    EXPECT_EQ(text(shown(), 8, 5, 25), "Press any key when ready.");
    EXPECT_EQ(fgAt(shown(), 8, 5), fg);
    EXPECT_FALSE(m.files().isOpen(converter::kImportFileNumber));
    EXPECT_EQ(importFile(), olxRecord("921015.LNH", "Kept") + "\r\n");
}
