// The command interpreter run as a program: built-ins, program look-up, batch files.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "support/process.h"
#include "support/scoped_env.h"
#include "support/test_support.h"

namespace fsys = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

using Result = testsupport::RunResult;
using testsupport::RunOptions;

// batchsh /C line, with `input` on its standard input; its two streams together, in order.
Result batchsh(const std::string& line, const std::string& input = "") {
    // The command is passed as one element of the argument list, so its blanks, backslashes and
    // special characters are left for the interpreter to split. With the streams merged, tests
    // look for error messages in `out`; a test that has to tell the streams apart calls runTool
    // itself.
    return testsupport::runTool("batchsh", {"/C", line}, RunOptions().input(input).mergeErr());
}

// The mode is replaced, not added to, giving 0700. The text is not checked, so a test can also
// make a file that is executable and yet cannot be started.
void makeExecutable(const fsys::path& p, const std::string& text) {
    writeFile(p, text);
    fsys::permissions(p, fsys::perms::owner_all);
}

// Drive C is a scratch directory holding WORK (the current directory), BW and TOOLS;
// TOOLS\args prints each argument it gets in brackets.
class BatchshTest : public ::testing::Test {
protected:
    // The directories come first because current_path fails on one that does not exist. The
    // environment and the current directory belong to the whole test process, and the interpreter
    // started from it takes over both, which is why the expected prompts read `C:\WORK>`.
    BatchshTest() {
        fsys::create_directories(c / "WORK");
        fsys::create_directories(c / "BW");
        fsys::create_directories(c / "TOOLS");
        env.set("DOS_DRIVE_C", c.string());
        fsys::current_path(c / "WORK");
        // One bracketed line per argument makes visible where the interpreter split the command,
        // which a plain echo would hide by joining the arguments with blanks.
        makeExecutable(c / "TOOLS" / "args", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
    }
    // `c` is initialised from `scratch`, so `scratch` has to stay declared before it.
    testsupport::ScratchDir scratch;
    fsys::path c = scratch / "c";
    testsupport::ScopedEnv env;
};

TEST_F(BatchshTest, RenameBatchCopiesThenDeletes) {
    writeFile(c / "BW" / "SAVED.TXT", "message text\r\n");
    // Two days back, so a copy stamped with the current time cannot pass the date check at the end
    // by chance.
    fsys::last_write_time(c / "BW" / "SAVED.TXT", fsys::file_time_type::clock::now() - std::chrono::hours(48));
    // Read back instead of keeping the computed value, since the file system may store times more
    // coarsely than the clock gives them.
    auto before = fsys::last_write_time(c / "BW" / "SAVED.TXT");
    writeFile(c / "WORK" / "zipzip.bat", "copy C:\\BW\\SAVED.TXT C:\\WORK\\921015.LNH\r\ndel C:\\BW\\SAVED.TXT\r\n");

    Result r = batchsh("C:\\WORK\\zipzip");

    EXPECT_EQ(r.status, 0) << r.out;
    // The whole output is compared: the batch lines are echoed behind the prompt, `copy` reports
    // its count, and a `del` that works prints nothing.
    EXPECT_EQ(r.out,
              "C:\\WORK>copy C:\\BW\\SAVED.TXT C:\\WORK\\921015.LNH\n"
              "        1 file(s) copied\n"
              "C:\\WORK>del C:\\BW\\SAVED.TXT\n");
    EXPECT_EQ(readFile(c / "WORK" / "921015.LNH"), "message text\r\n");
    EXPECT_FALSE(fsys::exists(c / "BW" / "SAVED.TXT"));
    // The copy keeps the source's date, which the archiver's update relies on.
    EXPECT_EQ(fsys::last_write_time(c / "WORK" / "921015.LNH"), before);
}

// The batch moves a file by copy and then delete, so going on after a failed copy would destroy
// the one remaining text. Each case checks that the run stops with a non-zero status before the
// `del` line is even echoed.
TEST_F(BatchshTest, FailedCopyEndsTheBatchSoTheSourceStays) {
    struct Case {
        const char* name;
        const char* copyLine;
        const char* message;
    };
    // The second case names the same file in different letter case, so comparing the two paths as
    // typed would not notice that source and destination are one file.
    const Case cases[] = {
        {"destination directory missing", "copy C:\\BW\\SAVED.TXT C:\\NOWORK\\921015.LNH",
         "Path not found - C:\\NOWORK\\921015.LNH"},
        {"copy onto itself", "copy C:\\BW\\SAVED.TXT c:\\bw\\saved.txt", "File cannot be copied onto itself"},
        {"source missing", "copy C:\\BW\\OTHER.TXT C:\\WORK\\921015.LNH", "File not found - C:\\BW\\OTHER.TXT"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        writeFile(c / "BW" / "SAVED.TXT", "keep me");
        writeFile(c / "WORK" / "zipzip.bat", std::string(k.copyLine) + "\r\ndel C:\\BW\\SAVED.TXT\r\n");
        Result r = batchsh("C:\\WORK\\zipzip");
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.out.find(k.message), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("        0 file(s) copied"), std::string::npos) << r.out;
        // Batch lines are echoed before they run, so the absence of `del ` from the output shows
        // that the line was not reached.
        EXPECT_EQ(r.out.find("del "), std::string::npos) << r.out;
        EXPECT_EQ(readFile(c / "BW" / "SAVED.TXT"), "keep me");
        EXPECT_FALSE(fsys::exists(c / "NOWORK"));
    }
}

// Each name in `dir` with the file's contents, or with where it points for a link.
std::map<std::string, std::string> filesIn(const fsys::path& dir) {
    // The map sorts by name, so two snapshots compare equal whatever order the directory is read
    // in. Links are tested for first because reading one would follow it: a link replaced by a
    // regular file then shows up as a difference, and a dangling link can still be recorded.
    std::map<std::string, std::string> files;
    for (const auto& e : fsys::directory_iterator(dir))
        files[e.path().filename().string()] =
            e.is_symlink() ? "-> " + fsys::read_symlink(e.path()).string() : readFile(e.path());
    return files;
}

// A write limit on the interpreter makes the copy fail part-way, as a full disk does.
TEST_F(BatchshTest, CopyThatFailsPartWayLeavesTheOldFileAsItWas) {
    // The source is 256 KiB against a limit of 64 KiB, so writing starts and then fails about a
    // quarter of the way through. The old text is some 3 KB, well under the limit and easy to tell
    // from a run of `n`.
    const std::string big(256 << 10, 'n');
    std::string old;
    for (int i = 0; i < 200; ++i) old += "Old message " + std::to_string(i) + "\r\n";
    struct Case {
        const char* name;
        const char* copyLine;
        const char* message;
    };
    // The message repeats the destination as it was typed: the directory in the second case and
    // the link's own name in the third, not the file that would have been written.
    const Case cases[] = {
        {"over a file", "copy C:\\BW\\SAVED.TXT C:\\WORK\\921015.LNH", "Read or write error - C:\\WORK\\921015.LNH"},
        {"over a file of its name in a directory", "copy C:\\BW\\*.TXT C:\\WORK\\", "Read or write error - C:\\WORK\\"},
        {"over a file through a link", "copy C:\\BW\\SAVED.TXT C:\\WORK\\LINK.LNH",
         "Read or write error - C:\\WORK\\LINK.LNH"},
        {"to a new file", "copy C:\\BW\\SAVED.TXT C:\\WORK\\NEW.LNH", "Read or write error - C:\\WORK\\NEW.LNH"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (const auto& e : fsys::directory_iterator(c / "WORK")) fsys::remove(e.path());
        writeFile(c / "WORK" / "921015.LNH", old);
        writeFile(c / "WORK" / "SAVED.TXT", old);
        fsys::create_symlink("921015.LNH", c / "WORK" / "LINK.LNH");
        writeFile(c / "WORK" / "zipzip.bat", std::string(k.copyLine) + "\r\ndel C:\\BW\\SAVED.TXT\r\n");
        writeFile(c / "BW" / "SAVED.TXT", big);
        // Taken after the link and the batch file are in place, so that the later comparison
        // covers them too.
        const auto before = filesIn(c / "WORK");

        // The streams stay separate here, so the error message and the count can each be compared
        // exactly. The `del` line must not appear in the output, as the failed copy ends the
        // batch.
        Result r = testsupport::runTool("batchsh", {"/C", "C:\\WORK\\zipzip"}, RunOptions().fileSizeLimit(64 << 10));

        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_EQ(r.err, std::string(k.message) + "\n");
        EXPECT_EQ(r.out, "C:\\WORK>" + std::string(k.copyLine) + "\n        0 file(s) copied\n");
        // Byte for byte as before, and no temporary file left beside them.
        EXPECT_EQ(filesIn(c / "WORK"), before);
        EXPECT_EQ(readFile(c / "BW" / "SAVED.TXT"), big);
    }
}

TEST_F(BatchshTest, CopyOverAFileKeepsItsPermissionsAndLeavesLinksInPlace) {
    writeFile(c / "BW" / "SAVED.TXT", "new text\r\n");
    fsys::last_write_time(c / "BW" / "SAVED.TXT", fsys::file_time_type::clock::now() - std::chrono::hours(48));
    const auto sourceTime = fsys::last_write_time(c / "BW" / "SAVED.TXT");
    writeFile(c / "WORK" / "921015.LNH", "old text\r\n");
    // Mode 0640 is set explicitly so that a copy which swaps in a new file without carrying the
    // mode over is likely to be caught after the loop.
    fsys::permissions(c / "WORK" / "921015.LNH", fsys::perms::owner_read | fsys::perms::owner_write |
                                                     fsys::perms::group_read);
    fsys::create_symlink("921015.LNH", c / "WORK" / "LINK.LNH");
    // The target is relative to WORK, where the link lies, and does not exist yet. Copying to the
    // link has to create BW/MADE.TXT.
    fsys::create_symlink("../BW/MADE.TXT", c / "WORK" / "DANGLING.LNH");
    struct Case {
        const char* destination;
        fsys::path written;
    };
    // `written` is where the bytes must land, which differs from the destination when that is a
    // link: LINK.LNH leads to 921015.LNH.
    const Case cases[] = {
        {"C:\\WORK\\921015.LNH", c / "WORK" / "921015.LNH"},
        {"C:\\WORK\\LINK.LNH", c / "WORK" / "921015.LNH"},
        {"C:\\WORK\\DANGLING.LNH", c / "BW" / "MADE.TXT"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.destination);
        // The first two cases write the same file, so the old text is put back to keep the second
        // from passing on the first one's result. MADE.TXT is absent before the third case and
        // must stay so, or the link would no longer dangle.
        if (fsys::exists(k.written)) writeFile(k.written, "old text\r\n");
        Result r = batchsh(std::string("copy C:\\BW\\SAVED.TXT ") + k.destination);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, "        1 file(s) copied\n");
        EXPECT_EQ(readFile(k.written), "new text\r\n");
        EXPECT_EQ(fsys::last_write_time(k.written), sourceTime);
    }
    EXPECT_EQ(fsys::status(c / "WORK" / "921015.LNH").permissions(),
              fsys::perms::owner_read | fsys::perms::owner_write | fsys::perms::group_read);
    // Comparing whole directories shows that both links are still links and that no extra file was
    // left behind.
    EXPECT_EQ(filesIn(c / "WORK"), (std::map<std::string, std::string>{{"921015.LNH", "new text\r\n"},
                                                                        {"LINK.LNH", "-> 921015.LNH"},
                                                                        {"DANGLING.LNH", "-> ../BW/MADE.TXT"}}));
    EXPECT_EQ(filesIn(c / "BW"), (std::map<std::string, std::string>{{"SAVED.TXT", "new text\r\n"},
                                                                      {"MADE.TXT", "new text\r\n"}}));
}

// The file on disk is `Saved.txt`, while the commands spell it in other ways. The copy must take
// its name from the disk, not from the command, whether the destination is a directory, a bare
// drive or a path ending in a backslash.
TEST_F(BatchshTest, CopyIntoADirectoryOrADrive) {
    writeFile(c / "BW" / "Saved.txt", "abc");
    fsys::create_directories(scratch / "floppy");
    env.set("DOS_DRIVE_A", (scratch / "floppy").string());

    EXPECT_EQ(batchsh("copy c:\\bw\\SAVED.TXT C:\\TOOLS").status, 0);
    EXPECT_EQ(readFile(c / "TOOLS" / "Saved.txt"), "abc");
    EXPECT_EQ(batchsh("COPY C:\\BW\\saved.txt a:").status, 0);
    EXPECT_EQ(readFile(scratch / "floppy" / "Saved.txt"), "abc");
    Result r = batchsh("copy C:\\BW\\*.TXT C:\\WORK\\");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("        1 file(s) copied"), std::string::npos) << r.out;
    EXPECT_EQ(readFile(c / "WORK" / "Saved.txt"), "abc");
}

TEST_F(BatchshTest, DelWithWildcards) {
    writeFile(c / "WORK" / "a.lnh", "1");
    writeFile(c / "WORK" / "B.LNH", "2");
    writeFile(c / "WORK" / "c.txt", "3");

    EXPECT_EQ(batchsh("del C:\\WORK\\*.LnH").status, 0);
    EXPECT_FALSE(fsys::exists(c / "WORK" / "a.lnh"));
    EXPECT_FALSE(fsys::exists(c / "WORK" / "B.LNH"));
    EXPECT_TRUE(fsys::exists(c / "WORK" / "c.txt"));

    // The first command removed both matches, so this pattern, now relative to the current
    // directory, finds nothing. That counts as a failure and not as an empty success.
    Result r = batchsh("del *.lnh");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("File not found"), std::string::npos) << r.out;
}

TEST_F(BatchshTest, CdPrintsAndChangesTheDirectory) {
    EXPECT_EQ(batchsh("cd").out, "C:\\WORK\n");
    fsys::create_directories(c / "WORK" / "Sub");
    // `cd sub` finds `Sub`, and the prompt then shows the name as it is on disk. `cd..` and `cd\`
    // work without a blank. The failing `cd nowhere` stands last so that its status becomes the
    // status of the run.
    writeFile(c / "WORK" / "go.bat", "cd sub\r\ncd\r\ncd..\r\ncd\r\ncd\\\r\ncd\r\ncd \\tools\r\ncd\r\ncd nowhere\r\n");
    Result r = batchsh("go");
    EXPECT_EQ(r.out,
              "C:\\WORK>cd sub\nC:\\WORK\\Sub>cd\nC:\\WORK\\Sub\n"
              "C:\\WORK\\Sub>cd..\nC:\\WORK>cd\nC:\\WORK\n"
              "C:\\WORK>cd\\\nC:\\>cd\nC:\\\n"
              "C:\\>cd \\tools\nC:\\TOOLS>cd\nC:\\TOOLS\n"
              "C:\\TOOLS>cd nowhere\nInvalid directory\n");
    EXPECT_NE(r.status, 0);
}

TEST_F(BatchshTest, CdBackslashOutsideEveryDriveGoesToTheHostRoot) {
    env.unset("DOS_DRIVE_C");
    writeFile(c / "WORK" / "root.bat", "cd\\\r\ncd\r\n");
    Result r = batchsh("root.bat");
    // With drive C unset the start of the prompt is not fixed, so the match begins at its `>`. The
    // echoed `cd\` line cannot match, because a backslash follows its `cd`.
    EXPECT_NE(r.out.find(">cd\n/\n"), std::string::npos) << r.out;
}

TEST_F(BatchshTest, DirListsNamesAndSizes) {
    writeFile(c / "BW" / "SAVED.ZIP", std::string(1234, 'z'));
    writeFile(c / "BW" / "notes.txt", "12345");
    fsys::create_directories(c / "BW" / "old");

    Result all = batchsh("dir C:\\BW");
    EXPECT_EQ(all.status, 0);
    EXPECT_NE(all.out.find(" Directory of C:\\BW\n"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("SAVED.ZIP                     1,234  "), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("notes.txt                         5  "), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("old                  <DIR>"), std::string::npos) << all.out;
    // 1,234 + 5 = 1,239 bytes in two files; the directory `old` is listed but not counted.
    EXPECT_NE(all.out.find("        2 file(s)          1,239 bytes"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("bytes free"), std::string::npos) << all.out;

    // A bare drive lists its root, although the current directory on that drive is WORK.
    Result drive = batchsh("dir c:");
    EXPECT_NE(drive.out.find(" Directory of C:\\\n"), std::string::npos) << drive.out;
    EXPECT_NE(drive.out.find("BW                   <DIR>"), std::string::npos) << drive.out;

    Result some = batchsh("DIR c:\\bw\\*.zip");
    EXPECT_NE(some.out.find("SAVED.ZIP"), std::string::npos) << some.out;
    EXPECT_EQ(some.out.find("notes.txt"), std::string::npos) << some.out;

    Result none = batchsh("dir C:\\BW\\*.LNH");
    EXPECT_NE(none.status, 0);
    EXPECT_NE(none.out.find("File not found"), std::string::npos) << none.out;
}

TEST_F(BatchshTest, PauseTakesOneKey) {
    writeFile(c / "WORK" / "p.bat", "pause\r\necho after\r\n");
    // The single `x` on standard input is used up by the pause and is not shown; the next line
    // then runs as usual.
    Result r = batchsh("p", "x");
    EXPECT_EQ(r.out, "C:\\WORK>pause\nPress any key to continue . . .\nC:\\WORK>echo after\nafter\n");
}

TEST_F(BatchshTest, ProgramLookUp) {
    makeExecutable(c / "TOOLS" / "pkunzip", "#!/bin/sh\necho unpacking \"$@\"\n");
    writeFile(c / "TOOLS" / "Hello.Bat", "echo from the batch\r\n");
    makeExecutable(c / "TOOLS" / "hello", "#!/bin/sh\necho from the program\n");
    makeExecutable(c / "TOOLS" / "RUN.EXE", "#!/bin/sh\necho from run.exe\n");
    struct Case {
        const char* line;
        const char* expected;
    };
    // In the first case the double blank separates arguments and the trailing one adds none, so
    // the script's echo shows single blanks. `run` finds RUN.EXE without its extension, and a
    // directory is not a command.
    const Case cases[] = {
        {"C:\\TOOLS\\pkunzip A:MSGS.ZIP ptrktemp\\  921015.LNH -o ", "unpacking A:MSGS.ZIP ptrktemp\\ 921015.LNH -o\n"},
        {"c:\\tools\\PKUNZIP x", "unpacking x\n"},
        {"C:\\TOOLS\\hello", "C:\\WORK>echo from the batch\nfrom the batch\n"},  // .BAT before the name as it stands
        {"C:\\TOOLS\\HELLO.BAT", "C:\\WORK>echo from the batch\nfrom the batch\n"},
        {"c:\\tools\\run", "from run.exe\n"},
        {"C:\\TOOLS\\nothing", "Bad command or file name\n"},
        {"C:\\TOOLS", "Bad command or file name\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        Result r = batchsh(k.line);
        EXPECT_EQ(r.out, k.expected);
        EXPECT_EQ(r.status != 0, std::string(k.expected) == "Bad command or file name\n");
    }
}

// A program that is the last thing a run does takes the interpreter's place;
// one with more to follow is waited for. Either way its output and exit status
// are what the run shows and ends with; a program that cannot start is a bad
// command wherever it stands.
TEST_F(BatchshTest, LastProgramTakesTheInterpretersPlace) {
    // The script prints the name of its parent process, read from Linux's /proc. That is the test
    // program if the script took the interpreter's place, and `batchsh` if the interpreter is
    // still there waiting. Exit status 3 cannot be mistaken for the interpreter's own 0 or 1.
    makeExecutable(c / "TOOLS" / "parent", "#!/bin/sh\necho \"parent: $(cat /proc/$PPID/comm)\"\nexit 3\n");
    // Executable but with no `#!` line, so the system refuses to start it.
    makeExecutable(c / "TOOLS" / "broken", "not a program\n");
    struct Case {
        const char* name;
        const char* batch;  // zipq.bat, or empty: the line itself is the command
        const char* line;
        const char* expected;
        int status;
    };
    // Blank lines, a lone `@` and whatever follows the 0x1A end mark do not count as more to do,
    // so the program before them is still the last. When a line does follow, the status is that
    // line's: `echo after` turns both the 3 and the failed start into 0. A bad command, unlike a
    // failed copy, lets the batch go on.
    const Case cases[] = {
        {"the command line", "", "C:\\TOOLS\\parent x", "parent: test_dostools\n", 3},
        {"last line, blank lines after it", "C:\\TOOLS\\parent\r\n\r\n  @  \r\n\x1a" "echo gone\r\n", "zipq",
         "C:\\WORK>C:\\TOOLS\\parent\nparent: test_dostools\n", 3},
        {"a line after it", "C:\\TOOLS\\parent\r\necho after\r\n", "zipq",
         "C:\\WORK>C:\\TOOLS\\parent\nparent: batchsh\nC:\\WORK>echo after\nafter\n", 0},
        {"last line of a batch started last", "C:\\WORK\\two\r\n", "zipq",
         "C:\\WORK>C:\\WORK\\two\nC:\\WORK>C:\\TOOLS\\parent\nparent: test_dostools\n", 3},
        {"cannot start, last", "", "C:\\TOOLS\\broken", "Bad command or file name\n", 1},
        {"cannot start, a line after it", "C:\\TOOLS\\broken\r\necho after\r\n", "zipq",
         "C:\\WORK>C:\\TOOLS\\broken\nBad command or file name\nC:\\WORK>echo after\nafter\n", 0},
    };
    writeFile(c / "WORK" / "two.bat", "C:\\TOOLS\\parent\r\n");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        writeFile(c / "WORK" / "zipq.bat", k.batch);
        Result r = batchsh(k.line);
        EXPECT_EQ(r.out, k.expected);
        EXPECT_EQ(r.status, k.status);
    }
}

TEST_F(BatchshTest, BatchLinesAreShownAfterThePrompt) {
    // `@` hides one line, and a blank line shows nothing at all. `echo off` is itself still shown,
    // whereas `echo on` runs while echoing is off and is not. The literal is split after `\x1a`
    // because the `e` of `echo` would otherwise be read as another hex digit.
    writeFile(c / "WORK" / "show.bat",
              "echo one\r\n@echo quiet\r\n\r\nrem nothing\r\necho off\r\necho hidden prompt\r\necho.\r\n"
              "echo on\r\necho\r\n\x1a" "echo after the end\r\n");
    Result r = batchsh("SHOW");
    EXPECT_EQ(r.out,
              "C:\\WORK>echo one\none\nquiet\nC:\\WORK>rem nothing\nC:\\WORK>echo off\n"
              "hidden prompt\n\nC:\\WORK>echo\nECHO is on\n");
}

// Each line would delete `x` or create a file if it reached a shell. Most of the commands fail
// here, so what matters is the state of WORK afterwards, along with the exact text from `echo` and
// `args`.
TEST_F(BatchshTest, ShellCharactersAreOnlyEverText) {
    fsys::create_directories(c / "WORK" / "x");
    writeFile(c / "WORK" / "x" / "keep", "k");
    writeFile(c / "WORK" / "names.bat", "C:\\TOOLS\\args a;rm -rf x $(touch y) `touch y` |touch y >out\r\n");
    const char* lines[] = {
        "a;rm -rf x",
        "$(touch y)",
        "echo $(touch y); rm -rf x > out",
        "copy $(touch y) a;rm",
        "del a;rm -rf x",
        "cd $(touch y)",
        "dir `touch y`",
        "names",
    };
    std::string namesOutput;
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        Result r = batchsh(line);
        if (std::string(line) == "names") namesOutput = r.out;
        if (std::string(line).rfind("echo", 0) == 0) {
            EXPECT_EQ(r.out, "$(touch y); rm -rf x > out\n");
        }
    }
    // Arguments are split at blanks alone, so `$(touch y)` arrives as the two pieces `$(touch` and
    // `y)`, and `>out` is an ordinary argument.
    EXPECT_EQ(namesOutput,
              "C:\\WORK>C:\\TOOLS\\args a;rm -rf x $(touch y) `touch y` |touch y >out\n"
              "[a;rm]\n[-rf]\n[x]\n[$(touch]\n[y)]\n[`touch]\n[y`]\n[|touch]\n[y]\n[>out]\n");
    EXPECT_EQ(readFile(c / "WORK" / "x" / "keep"), "k");
    // `y` and `out` would come from a substitution, pipe or redirection being carried out; `y)`
    // and `a;rm` are pieces of the split commands that could turn up as file names.
    for (const char* made : {"y", "out", "y)", "a;rm"}) EXPECT_FALSE(fsys::exists(c / "WORK" / made)) << made;
}

}  // namespace
