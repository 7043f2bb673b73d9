// The converter's start-up: the start screen, the name question and its rules, the restart.
#include <filesystem>
#include <functional>
#include <map>

#include "converter_fixture.h"
#include "support/process.h"

using convtest::HarvstTest;
using testsupport::RunOptions;
using testsupport::ScopedEnv;
using converter::Step;
using testsupport::bgAt;
using testsupport::fgAt;
using testsupport::Page;
using testsupport::readFile;
using testsupport::row;
using testsupport::rowTrim;
using testsupport::text;
using testsupport::writeFile;

namespace {

struct Piece {
    int row, col;
    std::string text;
    int colour;
};

// Each piece stands at its place in its colour on the background.
void expectPieces(const Page& screen, const std::vector<Piece>& pieces, int bg) {
    for (const auto& p : pieces) testsupport::expectText(screen, p.row, p.col, p.text, p.colour, bg);
}

void expectStartScreen(const Page& screen, const messages::Settings& s) {
    const int fg = s.FGCOLOR, hi = s.HICOLOR, al = s.ALARMCOLOR;
    const std::string across(75, '\xCD');
    std::vector<Piece> pieces = {
        {2, 2, "\xC9" + across + "\xBB", al},
        {18, 2, "\xC8" + across + "\xBC", al},
        {4, 12, "---------------------HARVST-------------Vers. 2.04", fg},
        {7, 7, "Before running this program it is assumed that messages of interest", fg},
        {8, 7, "have been marked while running the ", fg},
        {8, 42, s.READERNAME, hi},
        {9, 7, "off-line reader, and saved under the file spec: ", fg},
        {9, 55, s.SAVEDFILE, hi},
        {10, 7, "This program requests the user to rename this file with an unique", fg},
        {11, 7, "name. For example, the file of messages saved on October 15, 1992 ", fg},
        {12, 7, "from the Lantern Hill BBS could be renamed 921015.LNH.  ", fg},
        {15, 7, "What file name do you wish to use? ", hi},
    };
    for (int r = 3; r <= 17; ++r) {
        pieces.push_back({r, 2, "\xBA", al});
        pieces.push_back({r, 78, "\xBA", al});
    }
    expectPieces(screen, pieces, s.BGCOLOR);
    // The credit line: 61 characters from column 12, ending with the release date.
    EXPECT_EQ(text(screen, 5, 56, 17), "February 27, 1992");
    EXPECT_NE(testsupport::cell(screen, 5, 12).ch, ' ');
    for (int r = 13; r <= 17; ++r)
        if (r != 15) {
            EXPECT_EQ(text(screen, r, 3, 75), std::string(75, ' ')) << "row " << r;
        }
}

// Whether the refusal `message` was shown at row 21, column 10, in the alarm colour.
void expectRefusalShown(const screenlib::ScriptedBackend& k, const std::string& message, int alarm) {
    const int shown = k.findFrame(message);
    ASSERT_GE(shown, 0) << "never shown";
    const Page& f = k.frames().at(static_cast<std::size_t>(shown));
    EXPECT_EQ(text(f, 21, 10, static_cast<int>(message.size())), message);
    for (int c = 0; c < static_cast<int>(message.size()); ++c) EXPECT_EQ(fgAt(f, 21, 10 + c), alarm) << "column " << 10 + c;
}

}  // namespace

TEST_F(HarvstTest, StartScreenAndTheQuestionWithTypingFromColumn42) {
    keys.type("AB");
    ASSERT_FALSE(run());
    expectStartScreen(shown(), settings);
    EXPECT_EQ(text(shown(), 15, 42, 2), "AB");
    EXPECT_EQ(fgAt(shown(), 15, 42), settings.HICOLOR);
    EXPECT_EQ(m.screen().row(), 15);
    EXPECT_EQ(m.screen().col(), 44);
    // The import file is there, empty, before the name is asked.
    ASSERT_TRUE(std::filesystem::exists(scratch / "dbdata" / "A4-in.txt"));
    EXPECT_EQ(importFile(), "");
}

TEST_F(HarvstTest, AnswerWithACommaIsAskedAgainWithOnlyTheQuestionMark) {
    keys.type("A,B.C").enter();
    ASSERT_FALSE(run());
    EXPECT_EQ(text(shown(), 16, 1, 16), "Redo from start ");
    EXPECT_EQ(text(shown(), 17, 1, 3), "?  ");
    EXPECT_EQ(m.screen().row(), 17);
    EXPECT_EQ(m.screen().col(), 3);
}

TEST_F(HarvstTest, NameRules) {
    ScopedEnv comspec("COMSPEC", "/bin/true");  // the rename batch is not the subject here
    struct Case {
        std::string typed;
        bool accepted;
        std::string name, extension;
    };
    const std::vector<Case> cases = {
        {"921015.LNH", true, "921015.LNH", "LNH"},
        {"ABCDEFGH.TXT", true, "ABCDEFGH.TXT", "TXT"},
        {"ABCDEFGHI.TXT", false, "", ""},
        {"READ.TEXT", false, "", ""},
        {"NOTES", false, "", ""},
        {"A.B", true, "A.B", "B"},
        {".A", true, ".A", "A"},
        {"A", false, "", ""},
        {"A.", false, "", ""},
        {"A.B.C", true, "A.B.C", "C"},
        {"AB.C.", true, "AB.C.", "C."},
        {"  921015.LNH  ", true, "921015.LNH", "LNH"},
        {"\"X,Y.Z\"", true, "X,Y.Z", "Z"},
        // A blank would split the destination of the rename batch's copy.
        {"OCT 15.LNH", false, "", ""},
        {"AB.C D", false, "", ""},
        // A wildcard would file the messages under a name no search can unpack.
        {"*.LNH", false, "", ""},
        {"9210?5.LNH", false, "", ""},
        // Names that no search could unpack again: a leading "-" reaches the
        // unpacker as an option; a directory part files the messages where the
        // compression batch does not pack them; a ":" is a drive to the unpacker.
        {"-O.LNH", false, "", ""},
        {"-.TXT", false, "", ""},
        {"SUB\\X.Y", false, "", ""},
        {"SUB/X.Y", false, "", ""},
        {"AB:C.D", false, "", ""},
        {"O-.LNH", true, "O-.LNH", "LNH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("answer [" + c.typed + "]");
        answer(c.typed);
        if (c.accepted) {
            EXPECT_EQ(h.uniqueName, c.name);
            EXPECT_EQ(h.extension, c.extension);
            EXPECT_EQ(h.newPath, "work\\" + c.name);
            // On to the compression offer, waiting for Y or N.
            EXPECT_EQ(text(shown(), 5, 10, 39), "You may now compress the messages into ");
            EXPECT_EQ(keys.now(), 0);
        } else {
            EXPECT_EQ(h.uniqueName, "");
            expectRefusalShown(keys, "Error was made in entry of file name. Try entry again.", settings.ALARMCOLOR);
            EXPECT_EQ(keys.now(), 3);  // the 3-second pause, then the question again
            expectStartScreen(shown(), settings);
        }
    }
}

TEST_F(HarvstTest, EmptyAnswerEndsTheRunAndLeavesAnEmptyImportFile) {
    for (const std::string typed : {"", "    "}) {
        SCOPED_TRACE("answer [" + typed + "]");
        writeFile(scratch / "dbdata" / "A4-in.txt", "old records\r\n");
        fresh();
        keys.type(typed).enter();
        EXPECT_TRUE(run()) << "the run ends by itself";
        EXPECT_EQ(ended, screenlib::ExitStatus::UserEnded);
        const auto& s = shown();
        EXPECT_EQ(text(s, 20, 47, 21), "No file name entered.");
        EXPECT_EQ(text(s, 21, 47, 14), "RUN TERMINATED");
        EXPECT_EQ(fgAt(s, 20, 47), settings.ALARMCOLOR);
        EXPECT_EQ(fgAt(s, 21, 60), settings.ALARMCOLOR);
        EXPECT_EQ(keys.now(), 3);
        EXPECT_EQ(readFile(scratch / "dbdata" / "A4-in.txt"), "");
    }
}

TEST_F(HarvstTest, WrongNameReadsTheSettingsAgainAndKeepsTheKeyTypedDuringThePause) {
    messages::Settings changed = settings;
    changed.READERNAME = " BlueWave ";
    changed.SAVEDFILE = "reader\\OTHER.TXT";
    // The files change while the program waits between the two passes; "9" is
    // pressed during the 3-second pause: it ends the pause and begins the next answer.
    keys.type("NOTES").enter().then([&] {
        finder::saveSettingsFile(scratch / "postrak.set", changed);
        writeFile(scratch / "dbdata" / "A4-in.txt", "left over\r\n");
    });
    keys.type("9").type("21015.LN");
    ASSERT_FALSE(run()) << "the run ended";
    EXPECT_LT(keys.now(), 3);
    expectStartScreen(shown(), changed);
    EXPECT_EQ(text(shown(), 15, 42, 9), "921015.LN");
    EXPECT_EQ(rowTrim(shown(), 21), "");  // the message went with the old screen
    EXPECT_EQ(h.s, changed);
    EXPECT_EQ(readFile(scratch / "dbdata" / "A4-in.txt"), "");  // emptied again
}

TEST_F(HarvstTest, SettingsFileBrokenBeforeARestartGoesToTheErrorHandler) {
    struct Case {
        const char* what;
        std::function<void()> breakage;
        std::string number, row21, row19;
    };
    const std::vector<Case> cases = {
        {"short",
         [&] {
             const std::string text = readFile(scratch / "postrak.set");
             writeFile(scratch / "postrak.set", text.substr(0, text.find("\r\n") + 2));  // line 1 only
         },
         "Error is number  62 ", "Error 62  occured. See Runbook manual for explanation.", ""},
        {"a line end in a quoted item",
         [&] {
             messages::Settings changed = settings;
             changed.SAVEDFILE = "reader\\SAVED.TXT\r\ndel *.*";
             finder::saveSettingsFile(scratch / "postrak.set", changed);
         },
         "Error is number  5 ", "Error 5  occured. See Runbook manual for explanation.",
         "The settings item SAVEDFILE in \"postrak.set\" holds a control character."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeSettings();
        fresh();
        // The settings file breaks while the program waits between the two passes.
        keys.type("NOTES").enter().then(c.breakage);
        ASSERT_FALSE(run()) << "the run ended";
        const auto& s = shown();
        EXPECT_EQ(text(s, 17, 5, static_cast<int>(c.number.size())), c.number);
        // Over the screen as it stands: the wrong-name message of the first pass is still there.
        EXPECT_EQ(text(s, 21, 5, static_cast<int>(c.row21.size())), c.row21);
        EXPECT_EQ(fgAt(s, 21, 5), settings.ALARMCOLOR);
        // Below the start frame: the refused item, or nothing.
        std::string row19 = "    " + c.row19;
        row19.resize(80, ' ');
        EXPECT_EQ(row(s, 19), row19);
        if (!c.row19.empty()) {
            EXPECT_EQ(fgAt(s, 19, 5), settings.ALARMCOLOR);
        }
    }
}

TEST_F(HarvstTest, MissingImportDirectoryIsNumber76BeforeTheQuestion) {
    settings.DBDATAPATH = "nodir";
    writeSettings();
    keys.type("x");  // any key ends the run
    ASSERT_TRUE(run());
    EXPECT_EQ(ended, screenlib::ExitStatus::ErrorReport);
    EXPECT_TRUE(keys.scriptEmpty());
    EXPECT_EQ(text(shown(), 17, 5, 20), "Error is number  76 ");
    EXPECT_EQ(text(shown(), 21, 5, 54), "Error 76  occured. See Runbook manual for explanation.");
    EXPECT_EQ(fgAt(shown(), 17, 5), settings.ALARMCOLOR);
    EXPECT_EQ(fgAt(shown(), 21, 5), settings.ALARMCOLOR);
    EXPECT_EQ(text(shown(), 15, 7, 33), std::string(33, ' '));  // never asked
    EXPECT_EQ(text(shown(), 4, 12, 10), "----------");           // over the start screen
}

TEST_F(HarvstTest, SettingsLoadFailingAtTheStartGetsTheStandardReportInVisibleColours) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string message;
        bool namesExample;
        std::string item;  // the line that names a refused item
    };
    const std::vector<Case> cases = {
        {"missing", [&] { std::filesystem::remove(scratch / "postrak.set"); }, "File not found", true, ""},
        {"short",
         [&] {
             const std::string text = messages::settingsText(settings);
             writeFile(scratch / "postrak.set", text.substr(0, text.find("\r\n") + 2));
         },
         "Input past end of file", false, ""},
        {"a line end in a quoted item",
         [&] {
             messages::Settings changed = settings;
             changed.ZIPNAME = "MSGS.ZIP\r\ndel *.*\r\nrem ";
             finder::saveSettingsFile(scratch / "postrak.set", changed);
         },
         "Illegal function call", false, "The settings item ZIPNAME in \"postrak.set\" holds a control character."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        fresh();
        keys.type("x");
        EXPECT_TRUE(run());
        EXPECT_EQ(ended, screenlib::ExitStatus::ErrorReport);
        EXPECT_TRUE(keys.scriptEmpty());
        const auto& s = shown();
        std::string all;
        for (int r = 1; r <= 24; ++r) all += row(s, r);
        EXPECT_EQ(text(s, 2, 3, static_cast<int>(c.message.size())), c.message);
        EXPECT_NE(all.find("\"postrak.set\""), std::string::npos);
        EXPECT_NE(all.find(std::filesystem::current_path().string().substr(0, 60)), std::string::npos);
        EXPECT_NE(all.find("Hit any key to return to system"), std::string::npos);
        EXPECT_EQ(all.find("An example settings file") != std::string::npos, c.namesExample);
        EXPECT_EQ(all.find("The settings item") != std::string::npos, !c.item.empty());
        if (!c.item.empty()) {
            EXPECT_EQ(rowTrim(s, 6).substr(2), c.item);
        }
        EXPECT_EQ(all.find("HARVST"), std::string::npos);  // the start screen is not drawn
        EXPECT_EQ(fgAt(s, 2, 3), 7);
        EXPECT_EQ(bgAt(s, 2, 3), 0);
        writeSettings();
    }
}

namespace {

// Every file and directory under `root` but the import file's directory, with
// the files' contents: what a refused name must leave as it was.
std::map<std::string, std::string> filesUnder(const std::filesystem::path& root) {
    std::map<std::string, std::string> all;
    for (auto it = std::filesystem::recursive_directory_iterator(root);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const std::string name = std::filesystem::relative(it->path(), root).string();
        if (name == "dbdata") {
            it.disable_recursion_pending();
            continue;
        }
        all[name] = it->is_directory() ? "<dir>" : readFile(it->path());
    }
    return all;
}

// Messages filed earlier, in the work directory and in the archive, and new
// ones waiting in the reader's file; the real interpreter runs the batches, so
// a name that got through would have its copy made over what is there.
class NameInUseTest : public HarvstTest {
protected:
    NameInUseTest() {
        writeFile(scratch / "reader" / "SAVED.TXT", "new messages\r\n");
        writeFile(scratch / "work" / "921015.LNH", "messages filed earlier\r\n");
        writeFile(scratch / "KEEP.TXT", "beside the work directory\r\n");
        std::filesystem::create_directories(scratch / "packed" / "old");
        writeFile(scratch / "packed" / "921102.CDR", "packed earlier\r\n");
        writeFile(scratch / "packed" / "old" / "0311.ABC", "packed under a directory\r\n");
    }
    void SetUp() override {
        for (const char* tool : {"batchsh", "pkzip"})
            if (!std::filesystem::exists(testsupport::toolsDir() / tool)) GTEST_SKIP() << tool << " is not built";
    }
    // The archive as the project's archiver makes it, plus a member stored
    // under a directory as other zip tools keep it.
    void makeArchive() {
        const std::string archive = (scratch / "archive" / "MSGS.ZIP").string();
        const std::string packed = (scratch / "packed").string();
        const auto packer = testsupport::runTool("pkzip", {archive, "921102.CDR"}, RunOptions().cwd(packed));
        ASSERT_EQ(packer.status, 0) << packer.out << packer.err;
        const auto zip = testsupport::run({"zip", "-q", archive, "old/0311.ABC"}, RunOptions().cwd(packed));
        ASSERT_EQ(zip.status, 0) << zip.err;
    }
    ScopedEnv comspec{"COMSPEC", (testsupport::toolsDir() / "batchsh").string()};
    ScopedEnv drive{"DOS_DRIVE_C", scratch.path().string()};
};

}  // namespace

TEST_F(NameInUseTest, ANameFiledBeforeOrLeavingTheWorkDirectoryIsRefusedAndTheStartUpRunsAgain) {
    makeArchive();
    const std::string used = "That name is already used. Choose another.";
    const std::string wrong = "Error was made in entry of file name. Try entry again.";
    struct Case {
        std::string typed, message;
    };
    const std::vector<Case> cases = {
        {"921015.LNH", used},     // in the work directory
        {"921015.lnh", used},     // the same DOS name
        {"921102.CDR", used},     // a member of the archive
        {"921102.cdr", used},     // the same DOS name
        {"0311.ABC", used},       // the last part of a member stored under a directory
        {"OLD\\0311.ABC", used},  // that member by its whole name
        {"..\\KEEP.TXT", wrong},  // beside the work directory
        {"A\\..\\..\\K.TX", wrong},
        {"C:KEEP.TXT", wrong},  // a drive
    };
    const auto before = filesUnder(scratch.path());
    for (const auto& c : cases) {
        SCOPED_TRACE("answer [" + c.typed + "]");
        answer(c.typed);
        expectRefusalShown(keys, c.message, settings.ALARMCOLOR);
        EXPECT_EQ(keys.now(), 3);  // the 3-second pause, then the question again
        expectStartScreen(shown(), settings);
        EXPECT_EQ(h.uniqueName, "");
        EXPECT_EQ(filesUnder(scratch.path()), before);  // no batch written, nothing copied or deleted
    }
}

TEST_F(NameInUseTest, TheArchiveIsLookedAtOnlyWhereItCanBeRead) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool memberRefused;
    };
    const std::vector<Case> cases = {
        {"on a mapped drive", [&] {
             makeArchive();
             settings.ZIPPATH = "C:\\ARCHIVE\\";
         }, true},
        {"on an unmapped drive", [&] {
             makeArchive();
             settings.ZIPPATH = "Q:\\ARCHIVE\\";
         }, false},
        {"missing", [] {}, false},
        {"no ZIP archive", [&] { writeFile(scratch / "archive" / "MSGS.ZIP", "921102.CDR\r\n"); }, false},
        {"a directory", [&] { std::filesystem::create_directories(scratch / "archive" / "MSGS.ZIP"); }, false},
    };
    const std::string used = "That name is already used. Choose another.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(scratch / "archive" / "MSGS.ZIP");
        settings.ZIPPATH = "archive\\";
        c.arrange();
        writeSettings();
        // The work directory is looked at whatever the archive.
        answer("921015.lnh");
        expectRefusalShown(keys, used, settings.ALARMCOLOR);

        answer("921102.CDR");
        if (c.memberRefused) {
            expectRefusalShown(keys, used, settings.ALARMCOLOR);
            EXPECT_EQ(h.uniqueName, "");
        } else {
            EXPECT_EQ(h.uniqueName, "921102.CDR");
            EXPECT_EQ(text(shown(), 5, 10, 39), "You may now compress the messages into ");
            EXPECT_EQ(readFile(scratch / "work" / "921102.CDR"), "new messages\r\n");
            // Back to the start for the next case.
            std::filesystem::rename(scratch / "work" / "921102.CDR", scratch / "reader" / "SAVED.TXT");
        }
    }
}
