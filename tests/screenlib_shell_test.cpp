// The command interpreter primitive: the child on a pseudo-terminal, its output
// on the screen model, typed keys passed to it.
#include <filesystem>
#include <string>
#include <vector>

#include "screenlib/screen.h"
#include "support/scoped_env.h"
#include "support/scripted_machine.h"

namespace fsys = std::filesystem;
using testsupport::rowTrim;
using testsupport::rowsTrim;
using Rows = std::vector<std::string>;
using testsupport::writeFile;

namespace {

// Drive C is the scratch directory; the batch files go to its WORK directory.
class ShellTest : public testsupport::ScriptedMachine {
protected:
    ShellTest() {
        fsys::create_directories(scratch / "work");
        env.set("COMSPEC", (testsupport::toolsDir() / "batchsh").string()).set("DOS_DRIVE_C", scratch.path().string());
        m.setErrorHandler([this](int n) { raised.push_back(n); });
    }
    void script(const std::string& name, const std::string& text) {
        writeFile(scratch / name, text);
        fsys::permissions(scratch / name, fsys::perms::owner_all);
    }

    testsupport::ScopedEnv env;
    std::vector<int> raised;
};

TEST_F(ShellTest, BatchOutputAppearsAtTheCursorAndScrolls) {
    std::string bat;
    for (int i = 1; i <= 4; ++i) bat += "echo line " + std::to_string(i) + "\r\n";
    writeFile(scratch / "work" / "zipq.bat", bat);
    m.printLine("above");
    m.locate(22, 1);

    m.shell("C:\\WORK\\zipq");

    // Eight lines from row 22 on, each ended: rows 1-24 scrolled up six times,
    // row 25 untouched, the cursor on the fresh row 24.
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(rowsTrim(shown(), 1, 15), Rows(15, ""));
    EXPECT_EQ(rowsTrim(shown(), 16, 25), (Rows{"C:\\>echo line 1", "line 1", "C:\\>echo line 2", "line 2", "C:\\>echo line 3",
                                               "line 3", "C:\\>echo line 4", "line 4", "", ""}));
    EXPECT_EQ(m.screen().row(), 24);
    EXPECT_EQ(m.screen().col(), 1);
}

TEST_F(ShellTest, PauseInTheBatchTakesAScriptedKey) {
    writeFile(scratch / "work" / "zipzip.bat", "echo before\r\nPause\r\necho after\r\n");
    keys.child("x").type("q");

    m.shell("C:\\WORK\\zipzip");

    EXPECT_EQ(rowsTrim(shown(), 1, 6), (Rows{"C:\\>echo before", "before", "C:\\>Pause", "Press any key to continue . . .",
                                            "C:\\>echo after", "after"}));
    EXPECT_EQ(m.screen().row(), 7);
    // The child took its key; the next one is the program's.
    EXPECT_EQ(m.getKey(), "q");
}

TEST_F(ShellTest, TypedLineReachesTheChildAndWaitingKeysStay) {
    script("ask", "#!/bin/sh\nprintf 'Comment: '\nread line\necho \"got <$line>\"\n");
    keys.preload("w");
    keys.child("ab\bc\r");

    m.shell("C:\\ask");

    EXPECT_EQ(rowTrim(shown(), 1), "Comment: ac");
    EXPECT_EQ(rowTrim(shown(), 2), "got <ac>");
    EXPECT_EQ(m.inkey(), "w");
    EXPECT_EQ(m.inkey(), "");
}

TEST_F(ShellTest, OutputIsDecodedAsOnATeletype) {
    // Colour sequences are dropped, UTF-8 becomes PC characters even when a
    // character is split between two writes, CR returns to column 1.
    script("draw", "#!/bin/sh\n"
                   "printf '\\033[1;31mred\\033[0m \\342'\nsleep 0.3\nprintf '\\224\\200 \\303\\251\\n'\n"
                   "printf 'xxxxx\\rab\\bc\\n'\n"
                   "printf '\\033]0;title\\007done\\n'\n");
    m.shell("C:\\draw");

    EXPECT_EQ(rowTrim(shown(), 1), "red \xC4 \x82");
    EXPECT_EQ(rowTrim(shown(), 2), "acxxx");
    EXPECT_EQ(rowTrim(shown(), 3), "done");
}

TEST_F(ShellTest, InterpreterThatCannotStartRaisesFive) {
    env.set("COMSPEC", (scratch / "no-such-interpreter").string());
    m.shell("echo hi");
    EXPECT_EQ(raised, std::vector<int>{5});
    EXPECT_EQ(rowTrim(shown(), 1), "");
}

TEST_F(ShellTest, WithoutComspecTheInterpreterBesideTheProgramRuns) {
    // The test program is built in the same directory as batchsh.
    env.unset("COMSPEC");
    m.shell("echo beside");
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(rowTrim(shown(), 1), "beside");
}

TEST_F(ShellTest, BatchIsWrittenLineByLineAndRun) {
    m.runBatch(3, "C:\\WORK\\zipq", {"echo one", "echo two"});
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(testsupport::readFile(scratch / "work" / "zipq.bat"), "echo one\r\necho two\r\n");
    EXPECT_EQ(rowTrim(shown(), 2), "one");
    EXPECT_EQ(rowTrim(shown(), 4), "two");
    EXPECT_FALSE(m.files().isOpen(3));
}

// The interpreter ends a command at either line end, so a line that holds one
// would run the rest as a command of its own: the batch is refused whole.
TEST_F(ShellTest, BatchWithALineEndInsideALineIsRefusedWhole) {
    const std::string old = "echo old\r\n";
    writeFile(scratch / "keep.txt", "what a deletion would take");
    struct Case {
        const char* what;
        std::string command;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"a line feed", "C:\\WORK\\zipq", {"echo a", "echo b\ndel *.*"}},
        {"a carriage return", "C:\\WORK\\zipq", {"echo b\rdel *.*"}},
        {"both, in the first line", "C:\\WORK\\zipq", {"echo b\r\ndel *.*", "echo c"}},
        {"a line feed in the command", "C:\\WORK\\zipq\ndel *.*", {"echo a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(scratch / "work" / "zipq.bat", old);
        raised.clear();
        m.runBatch(1, c.command, c.lines);
        EXPECT_EQ(raised, std::vector<int>{5});
        EXPECT_EQ(testsupport::readFile(scratch / "work" / "zipq.bat"), old);
        EXPECT_TRUE(fsys::exists(scratch / "keep.txt"));
        EXPECT_FALSE(m.files().isOpen(1));
        for (int r = 1; r <= 24; ++r) EXPECT_EQ(rowTrim(shown(), r), "") << "row " << r;
    }
}

TEST(TeletypeTest, ControlBytesActAndOthersAreCharacters) {
    screenlib::Screen s;
    s.locate(1, 1);
    s.teletype(std::string(80, 'a') + "\r\n");  // a full row then CR LF: one row down, not two
    EXPECT_EQ(s.row(), 2);
    EXPECT_EQ(s.col(), 1);
    s.teletype("ab\ncd\x07");  // LF keeps the column
    EXPECT_EQ(rowTrim(testsupport::shownPage(s), 2), "ab");
    EXPECT_EQ(rowTrim(testsupport::shownPage(s), 3), "  cd");
    EXPECT_EQ(s.takeBells(), 1);
    s.locate(5, 1);
    s.teletype("\x0c\x1e\x1f");  // form feed and cursor bytes are shown, not obeyed
    EXPECT_EQ(rowTrim(testsupport::shownPage(s), 5), "\x0c\x1e\x1f");
    s.locate(25, 3);
    s.teletype("z\n");  // a line feed on row 25 scrolls rows 1-24
    EXPECT_EQ(s.row(), 24);
    EXPECT_EQ(rowTrim(testsupport::shownPage(s), 25), "  z");
    EXPECT_EQ(rowTrim(testsupport::shownPage(s), 4), "\x0c\x1e\x1f");
}

}  // namespace
