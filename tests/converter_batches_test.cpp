// The rename and compression batches and the compression offer. The batch
// file is looked at here, not run: a command that does nothing stands in for
// the interpreter.
#include <filesystem>

#include "converter_fixture.h"

using convtest::HarvstTest;
using testsupport::ScopedEnv;
using converter::Step;
using testsupport::fgAt;
using testsupport::Page;
using testsupport::rowTrim;
using testsupport::text;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The settings of the examples: everything on drive C, which is a scratch directory.
class BatchTest : public HarvstTest {
protected:
    // Paths are in DOS form while the directories are made in the scratch tree; DOS_DRIVE_C joins
    // the two, and as a member it is set before this body runs. No PKZIP directory is needed,
    // because the batch that names it is not carried out.
    BatchTest() {
        for (const char* d : {"WORK", "BW", "MSGS", "DB"}) std::filesystem::create_directories(scratch / "c" / d);
        settings.WORKDIR = "C:\\WORK";
        settings.SAVEDFILE = "C:\\BW\\SAVED.TXT";
        settings.PACKERPATH = "C:\\PKZIP";
        settings.ZIPPATH = "C:\\MSGS\\";
        settings.ZIPNAME = "SAVED.ZIP";
        settings.DBDATAPATH = "C:\\DB";
        writeSettings();
    }
    // From the rename batch on, the name 921015.LNH accepted, and the messages
    // already where the batch's copy puts them (the stand-in copies nothing).
    bool runFromRename() {
        // Neither line is a marker, so the extraction that follows adds no record and its end
        // texts land on row 5, the first row for records.
        prepareExtraction("no headers here\r\nnor here\r\n");
        return runFrom(Step::Rename);
    }
    // Both batches go to this one name in WORKDIR, so a test sees the one written last. The text
    // comes back with its CR LF pairs, which the expectations spell out.
    std::string batchFile() { return readFile(scratch / "c" / "WORK" / "zipzip.bat"); }

    ScopedEnv drive{"DOS_DRIVE_C", (scratch / "c").string()};
    ScopedEnv comspec{"COMSPEC", "/bin/true"};
};

}  // namespace

TEST_F(BatchTest, RenameBatchAloneWhenTheCompressionIsBypassed) {
    keys.type("n");
    // False means that the run still waits for a key once the script is used up; true would mean
    // that it ended.
    ASSERT_FALSE(runFromRename());  // waiting after the end texts of the extraction
    // The copy comes before the del, which would otherwise remove the only file. That this text is
    // still there shows that N wrote no second batch over it.
    EXPECT_EQ(batchFile(), "copy C:\\BW\\SAVED.TXT C:\\WORK\\921015.LNH\r\n"
                           "del C:\\BW\\SAVED.TXT\r\n");
    EXPECT_EQ(rowTrim(shown(), 5), "End of run. Header data extraction completed.");
    EXPECT_EQ(keys.now(), 0);
}

TEST_F(BatchTest, CompressionBatchOnYThenItsReportAndAThreeSecondPause) {
    keys.type("Y");
    ASSERT_FALSE(runFromRename());
    // The whole text is compared: the compression batch replaces the copy and del lines instead of
    // following them. *.LNH comes from the extension of 921015.LNH, and ZIPPATH brings its own
    // backslash before SAVED.ZIP.
    EXPECT_EQ(batchFile(), "cd\\\r\n"
                           "C:\\PKZIP\\pkzip C:\\MSGS\\SAVED.ZIP C:\\WORK\\*.LNH -u -z -bc:\r\n"
                           "dir C:\\MSGS\\\r\n"
                           "Pause\r\n");
    EXPECT_EQ(keys.now(), 3);
    // The report has left the screen by the time the run waits, so it is looked up among the
    // earlier frames. A negative index means that no frame held it, and must stop the test before
    // the cast below.
    const int report = keys.findFrame("have now been compressed the under file name 921015.LNH");
    ASSERT_GE(report, 0);
    // Below the offer, where the interpreter left the cursor.
    const Page& f = frame(static_cast<std::size_t>(report));
    EXPECT_EQ(text(f, 16, 1, 47), "The following messages saved in C:\\BW\\SAVED.TXT");
    EXPECT_EQ(text(f, 17, 1, 55), "have now been compressed the under file name 921015.LNH");
    EXPECT_EQ(fgAt(f, 16, 1), settings.HICOLOR);
    EXPECT_EQ(rowTrim(shown(), 5), "End of run. Header data extraction completed.");
}

TEST_F(HarvstTest, CompressionOfferNamesTheArchiveAndTheFloppyDrive) {
    struct Case {
        std::string zipPath;
        std::string shownArchive;
        std::string floppy;  // drive letter of the floppy line, or none
    };
    const std::vector<Case> cases = {
        {"a:", "a:MSGS.ZIP", "A"},
        {"b:\\", "b:\\MSGS.ZIP", "B"},
        {"C:\\MSGS\\", "C:\\MSGS\\\\MSGS.ZIP", ""},
        {"", "\\MSGS.ZIP", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("ZIPPATH " + c.zipPath);
        fresh();
        h.s = settings;
        h.s.ZIPPATH = c.zipPath;
        h.extension = "LNH";
        EXPECT_FALSE(runFrom(Step::CompressionOffer)) << "the run ended";
        const auto& s = shown();
        const int fg = settings.FGCOLOR, hi = settings.HICOLOR, al = settings.ALARMCOLOR;
        auto at = [&](int r, int col, const std::string& t) {
            return text(s, r, col, static_cast<int>(t.size())) == t;
        };
        EXPECT_TRUE(at(2, 2, "\xC9" + std::string(75, '\xCD') + "\xBB"));
        EXPECT_TRUE(at(22, 2, "\xC8" + std::string(75, '\xCD') + "\xBC"));
        EXPECT_EQ(fgAt(s, 2, 2), al);
        EXPECT_TRUE(at(5, 10, "You may now compress the messages into  " + c.shownArchive + ".  If you"));
        EXPECT_EQ(fgAt(s, 5, 10), fg);
        EXPECT_TRUE(at(6, 5, "elect to do this, the program will create a batch file and shell to it."));
        EXPECT_TRUE(at(7, 5, "This batch file will cause PKZIP to be executed, and then will return"));
        EXPECT_TRUE(at(8, 5, "for further processing.  As an option you may by-pass the"));
        EXPECT_TRUE(at(9, 5, "compression step, if you do not need to search for the current batch"));
        EXPECT_TRUE(at(10, 5, "of messages immediately.  These messages will be compressed during"));
        EXPECT_TRUE(at(11, 5, "a subsequent run if the same file-name extension, .LNH, is used "));
        EXPECT_EQ(fgAt(s, 11, 54), fg);
        // The text before the extension is 50 characters from column 5, so .LNH takes columns 55
        // to 58 and the comma at 59 is back in the normal colour.
        EXPECT_EQ(fgAt(s, 11, 55), hi);
        EXPECT_EQ(fgAt(s, 11, 58), hi);
        EXPECT_EQ(fgAt(s, 11, 59), fg);
        EXPECT_TRUE(at(12, 5, "during that run."));
        if (c.floppy.empty()) {
            EXPECT_TRUE(at(14, 3, std::string(75, ' ')));
        } else {
            EXPECT_TRUE(at(14, 5, "Place floppy disk in " + c.floppy + "  drive if you are compressing the file."));
            EXPECT_EQ(fgAt(s, 14, 25), fg);
            EXPECT_EQ(fgAt(s, 14, 26), hi);
            EXPECT_EQ(fgAt(s, 14, 27), fg);
        }
        EXPECT_TRUE(at(15, 6, "Press Y to compress file; or N to bypass compression."));
        EXPECT_EQ(fgAt(s, 15, 6), fg);
        EXPECT_TRUE(at(16, 3, std::string(75, ' ')));
    }
}

TEST_F(HarvstTest, OtherKeysAtTheOfferAreRefusedUntilYOrN) {
    h.s = settings;
    h.extension = "LNH";
    // A letter, a key without a character and a digit: three refusals in a row, after which the
    // run must still wait at the offer.
    keys.type("X").key(screenlib::scanKey(screenlib::scan::F1)).type("7");
    ASSERT_FALSE(runFrom(Step::CompressionOffer));
    EXPECT_EQ(text(shown(), 16, 7, 33), "You must press Y or N. Try again.");
    EXPECT_EQ(fgAt(shown(), 16, 7), settings.ALARMCOLOR);
    EXPECT_EQ(m.screen().foreground(), settings.ALARMCOLOR);
    EXPECT_EQ(rowTrim(shown(), 17), " \xBA" + std::string(75, ' ') + "\xBA");  // written once, in its place
    EXPECT_TRUE(keys.scriptEmpty());
}
