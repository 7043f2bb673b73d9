// The programs' batch files run through the command interpreter primitive with
// the real archivers: the converter's compression batch and the finder's unzip line.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/process.h"
#include "support/scoped_env.h"
#include "support/scripted_machine.h"

namespace fsys = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// An ordinary tool's run, its two streams together as a terminal would show them.
testsupport::RunResult runMerged(const std::vector<std::string>& argv) {
    return testsupport::run(argv, testsupport::RunOptions().mergeErr());
}

// Drive C is the scratch directory (work, MSGS); drive P holds the built tools.
class BatchesTest : public testsupport::ScriptedMachine {
protected:
    BatchesTest() {
        fsys::create_directories(scratch / "work");
        env.set("COMSPEC", (testsupport::toolsDir() / "batchsh").string())
            .set("DOS_DRIVE_C", scratch.path().string())
            .set("DOS_DRIVE_P", testsupport::toolsDir().string());
        fsys::create_directories(scratch / "MSGS");
        m.setErrorHandler([](int n) { ADD_FAILURE() << "error " << n; });
    }

    // The compression batch as the converter writes it.
    void writeCompressionBatch() {
        writeFile(scratch / "work" / "zipzip.bat",
                  "cd\\\r\nP:\\pkzip C:\\MSGS\\SAVED.ZIP C:\\WORK\\*.LNH -u -z -bc:\r\ndir C:\\MSGS\\\r\nPause\r\n");
    }
    std::string screenText() {
        std::string s;
        for (int r = 1; r <= 25; ++r) s += testsupport::rowTrim(shown(), r) + "\n";
        return s;
    }
    std::string archive() { return (scratch / "MSGS" / "SAVED.ZIP").string(); }

    testsupport::ScopedEnv env;
};

TEST_F(BatchesTest, CompressionBatchBuildsAndUpdatesTheArchive) {
    writeFile(scratch / "work" / "921015.LNH", "first batch of messages\r\n");
    writeFile(scratch / "work" / "921014.LNH", "an older batch\r\n");
    writeCompressionBatch();
    keys.child("Saved messages\r").child("x");

    m.shell("C:\\WORK\\zipzip");

    std::string first = screenText();
    EXPECT_NE(first.find("SAVED.ZIP"), std::string::npos) << first;  // the directory listing
    EXPECT_NE(first.find("Press any key to continue . . ."), std::string::npos) << first;
    auto test = runMerged({"unzip", "-t", archive()});
    EXPECT_EQ(test.status, 0) << test.out;
    EXPECT_NE(test.out.find("921015.LNH"), std::string::npos) << test.out;
    EXPECT_NE(test.out.find("921014.LNH"), std::string::npos) << test.out;
    EXPECT_EQ(runMerged({"unzip", "-qz", archive()}).out, "Saved messages\n");
    EXPECT_EQ(runMerged({"unzip", "-p", archive(), "921015.LNH"}).out, "first batch of messages\r\n");

    // A later run with one more file adds just that one and keeps the comment.
    writeFile(scratch / "work" / "921016.LNH", "the next batch\r\n");
    m.cls();
    keys.child("\r").child("x");

    m.shell("C:\\WORK\\zipzip");

    std::string second = screenText();
    EXPECT_NE(second.find("921016.LNH"), std::string::npos) << second;
    EXPECT_EQ(second.find("921015.LNH"), std::string::npos) << second;
    EXPECT_EQ(second.find("921014.LNH"), std::string::npos) << second;
    auto list = runMerged({"unzip", "-Z1", archive()});
    EXPECT_EQ(list.out, "921014.LNH\n921015.LNH\n921016.LNH\n");
    EXPECT_EQ(runMerged({"unzip", "-t", archive()}).status, 0);
    EXPECT_EQ(runMerged({"unzip", "-qz", archive()}).out, "Saved messages\n");
}

TEST_F(BatchesTest, FinderUnzipLineUnpacksOneMember) {
    fsys::create_directories(scratch / "src");
    std::string member;
    for (int i = 0; i < 2000; ++i) member += "line " + std::to_string(i) + " \xC4\xCD of the saved messages\r\n";
    writeFile(scratch / "src" / "921015.LNH", member);
    writeFile(scratch / "src" / "921016.LNH", "another file\r\n");
    auto zip = runMerged({"zip", "-q", "-j", archive(), (scratch / "src" / "921015.LNH").string(),
                        (scratch / "src" / "921016.LNH").string()});
    ASSERT_EQ(zip.status, 0) << zip.out;

    // The unzip batch file exactly as the search writes it, run from the current directory.
    writeFile(scratch / "work" / "zipq.bat", "P:\\pkunzip C:\\MSGS\\SAVED.ZIP ptrktemp\\  921015.LNH -o \r\n");
    fsys::create_directories(scratch / "ptrktemp");
    m.locate(22, 1);

    m.shell("C:\\WORK\\zipq");

    EXPECT_EQ(readFile(scratch / "ptrktemp" / "921015.LNH"), member);
    EXPECT_FALSE(fsys::exists(scratch / "ptrktemp" / "921016.LNH"));

    // -o: an older copy left from an earlier search is overwritten without a question.
    writeFile(scratch / "ptrktemp" / "921015.LNH", "stale copy");
    m.shell("C:\\WORK\\zipq");
    EXPECT_EQ(readFile(scratch / "ptrktemp" / "921015.LNH"), member);
}

}  // namespace
