// The converter with the real command interpreter and archiver: the saved
// messages are filed under their unique name, packed on Y, and their headers
// written to the import file.
#include <filesystem>

#include "converter_fixture.h"
#include "support/process.h"

using convtest::dosLines;
using convtest::HarvstTest;
using testsupport::ScopedEnv;
using testsupport::readFile;
using testsupport::rowTrim;
using testsupport::text;
using testsupport::toolsDir;
using testsupport::writeFile;

namespace {

const std::string kSaved = dosLines({
    "Saved by the reader",
    " BBS: Lantern Hill BBS",
    " Date: 10-15-92 21:14              Number: 1234",
    " From: JOHN DOE",
    " To:   ALL",
    " Subj: First",
    "body of the first message",
    " BBS: Lantern Hill BBS",
    " Date: 10-15-92 21:20              Number: 1235",
    " From: JANE DOE",
    " To:   JOHN DOE",
    " Subj: Second",
    "body of the second message",
    "",
});

// Absolute paths, as a user's settings would have: the compression batch
// changes to the root before it runs the archiver.
class RoadTest : public HarvstTest {
protected:
    RoadTest() {
        settings = testsupport::demoSettings(scratch.path());
        std::filesystem::create_directories(scratch / "cdrive");
        writeSettings();
        writeFile(scratch / "reader" / "SAVED.TXT", kSaved);
    }
    void SetUp() override {
        for (const char* tool : {"batchsh", "pkzip"})
            if (!std::filesystem::exists(toolsDir() / tool)) GTEST_SKIP() << tool << " is not built";
    }
    ScopedEnv comspec{"COMSPEC", (toolsDir() / "batchsh").string()};
    ScopedEnv drive{"DOS_DRIVE_C", (scratch / "cdrive").string()};
};

}  // namespace

TEST_F(RoadTest, SavedMessagesAreFiledPackedAndTheirHeadersImported) {
    keys.type("921015.LNH").enter();
    keys.type("Y");
    keys.child("Road test").child("\r");  // the archive comment
    keys.child(" ");                      // the batch's pause
    keys.type("k").type("k");             // after the end texts, and at the closing screen
    ASSERT_TRUE(run());
    EXPECT_TRUE(keys.scriptEmpty());

    EXPECT_FALSE(std::filesystem::exists(scratch / "reader" / "SAVED.TXT"));
    EXPECT_EQ(readFile(scratch / "work" / "921015.LNH"), kSaved);
    const auto archive = scratch / "archive" / "MSGS.ZIP";
    ASSERT_TRUE(std::filesystem::exists(archive));
    const auto listing = testsupport::run({"unzip", "-t", archive.string()}, testsupport::RunOptions().mergeErr());
    EXPECT_EQ(listing.status, 0);
    EXPECT_NE(listing.out.find("921015.LNH"), std::string::npos) << listing.out;

    const std::string records = importFile();
    ASSERT_EQ(records.size(), 2u * 166);
    EXPECT_EQ(records.substr(0, 37), "921015.LNH  Lantern Hill BBS         ");
    EXPECT_EQ(records.substr(53, 5), "1234 ");
    EXPECT_EQ(records.substr(166 + 53, 5), "1235 ");

    // The report below the archiver's output, before the extraction cleared it.
    EXPECT_GE(keys.findFrame("have now been compressed the under file name 921015.LNH"), 0);
    EXPECT_EQ(text(shown(), 5, 46, 6), "OLXINP");
}

TEST_F(RoadTest, MessagesStayWhereTheyAreWhenTheCopyFails) {
    struct Case {
        const char* what;
        std::string answer;
        bool savedThere;
    };
    const std::vector<Case> cases = {
        // The name question refuses a directory part; the rename batch still
        // keeps the messages when its copy has nowhere to go.
        {"a name into a directory that does not exist", "SUB\\X.Y", true},
        {"no saved messages at all", "921015.LNH", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.savedThere) std::filesystem::remove(scratch / "reader" / "SAVED.TXT");
        fresh();
        h.skipStartup(settings, c.answer);
        keys.type("N");
        EXPECT_FALSE(runFrom(converter::Step::Rename)) << "the run ended";
        EXPECT_EQ(std::filesystem::exists(scratch / "reader" / "SAVED.TXT"), c.savedThere);
        if (c.savedThere) {
            EXPECT_EQ(readFile(scratch / "reader" / "SAVED.TXT"), kSaved);
        }
        EXPECT_FALSE(std::filesystem::exists(scratch / "work" / "921015.LNH"));
        EXPECT_FALSE(std::filesystem::exists(scratch / "work" / "SUB"));
        const auto& s = shown();
        EXPECT_EQ(text(s, 17, 5, 20), "Error is number  53 ");
        EXPECT_EQ(text(s, 18, 5, 8), "No file ");
        EXPECT_EQ(text(s, 20, 5, 56), "under another name. Press Esc or Enter to terminate run.");
        EXPECT_EQ(importFile(), "");
    }
}

// A quoted settings item is read byte for byte, line ends included: in the
// compression batch the rest of ZIPNAME would run as commands of their own.
// The load refuses it, so nothing runs at all.
TEST_F(RoadTest, SettingsItemWithLineEndsRunsNothing) {
    // The compression batch changes to the root of the drive first: here that
    // is the work area, so that whatever it would run stays inside it.
    ScopedEnv root{"DOS_DRIVE_C", scratch.path().string()};
    settings.ZIPNAME = "MSGS.ZIP\r\ndel *.*\r\nrem ";
    writeSettings();
    const testsupport::FileContents before = testsupport::filesBelow(scratch.path());
    keys.type("921015.LNH").enter().type("Y");
    keys.child(" ");           // the batch's pause
    keys.type("k").type("k");  // after the end texts, and at the closing screen
    run();
    testsupport::expectFilesInPlace(scratch.path(), before);
    EXPECT_FALSE(std::filesystem::exists(scratch / "work" / "zipzip.bat")) << "a batch was written";
    EXPECT_EQ(rowTrim(shown(), 6).substr(2), "The settings item ZIPNAME in \"postrak.set\" holds a control character.");
}
