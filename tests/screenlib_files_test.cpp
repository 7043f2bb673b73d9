// Files by number, paths, wildcards and their error numbers.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>

#include "screenlib/host/dospath.h"
#include "screenlib/host/errors.h"
#include "screenlib/host/file_table.h"
#include "screenlib/host/line_reader.h"
#include "support/scoped_env.h"
#include "support/test_support.h"

using screenlib::FileMode;
using screenlib::FileTable;
using screenlib::HostError;
using testsupport::readFile;
using testsupport::writeFile;

namespace {
// Runs f and gives the number of the HostError it throws, or 0 when it returns normally, so a
// check against 0 means no error. An exception of another type is not caught and fails the test
// that called it.
template <typename F>
int errorOf(F&& f) {
    try {
        f();
    } catch (const HostError& e) {
        return e.number;
    }
    return 0;
}

// The tests write files under dir and then name them by relative paths, so they count on the
// scratch directory being the current one. dir is declared before t: members are destroyed in
// reverse order, so the table goes while the directory still exists.
class FilesTest : public ::testing::Test {
protected:
    testsupport::ScratchDir dir;
    FileTable t;
};
}  // namespace

TEST_F(FilesTest, LineReadingRules) {
    // The length must be given, because a plain literal would end at the character 0 in "n\0ul".
    // The first line end takes bytes 4 and 5, and "last" is bytes 28 to 31.
    writeFile(dir / "in.txt", std::string("one\r\ntwo\nstill two\r\r\nn\0ul\r\nlast", 31));
    t.open(1, "in.txt", FileMode::Input);
    EXPECT_EQ(t.readLine(1), "one");
    EXPECT_EQ(t.readLine(1), "two\nstill two") << "a line feed alone stays in the line";
    EXPECT_EQ(t.readLine(1), "") << "a carriage return with its line feed ends an empty line";
    EXPECT_EQ(t.readLine(1), "nul") << "character 0 is dropped";
    EXPECT_FALSE(t.eof(1));
    EXPECT_EQ(t.readLine(1), "last") << "the end of the file ends the last line";
    EXPECT_TRUE(t.eof(1));
    EXPECT_EQ(errorOf([&] { t.readLine(1); }), 62);
}

// The same rules wherever the input's blocks end and whatever the bound on a
// line: text thick with carriage returns, line feeds and character 0, handed
// over in pieces of random sizes, reads as a plain reading of the whole text
// says (a line of more than the bound's bytes cut after them, the rest the
// next line), and a line stays as it was while the end is asked for.
TEST(LineReader, LinesAreTheSameWhereverTheInputIsCut) {
    // A fixed seed gives the same text and piece sizes on every run. The standard fixes mt19937's
    // numbers, and taking a remainder avoids the distributions, whose results differ between
    // libraries.
    std::mt19937 random(13);
    std::string text;
    const std::string alphabet("\r\n\0ab ", 6);
    for (int i = 0; i < 20000; ++i) text += alphabet[random() % alphabet.size()];
    // The random part rarely holds long lines, so the tail adds them. The zeros after the c's show
    // that dropped characters still count against the bound, and the 21 d's are exactly as long as
    // the bound of 21, which must not cut them.
    text += std::string(50, 'c') + std::string(20, '\0') + "\r\r\n" + std::string(21, 'd') + "\r\n";
    // The model to compare with: it sees the whole text at once, so no block end can disturb it.
    // With a bound of 3, "abab\r" gives "aba" and "b"; with a bound of 4 the same text gives
    // "abab" alone.
    const auto plainReading = [&](std::size_t bound) {
        std::vector<std::string> lines;
        for (std::size_t pos = 0; pos < text.size();) {
            // find gives npos when no carriage return is left; the minimum turns that into the end
            // of the text, which ends the last line.
            const std::size_t cr = std::min(text.find('\r', pos), text.size());
            // Strictly greater: a line of just the bound's length is left whole and its carriage
            // return is consumed with it, so no empty line follows.
            const bool cut = cr - pos > bound;
            std::string line = text.substr(pos, cut ? bound : cr - pos);
            // Zeros go only after the cut is settled, so the bound counts bytes as read. A piece
            // of nothing but zeros becomes an empty line, not a missing one.
            line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
            lines.push_back(line);
            // After a cut the next line starts at the very next byte, for nothing there was a line
            // end. Otherwise the carriage return is stepped over, and below also a line feed, but
            // only one directly behind it.
            pos = cut ? pos + bound : cr + 1;
            if (!cut && pos < text.size() && text[pos] == '\n') ++pos;
        }
        return lines;
    };
    for (std::size_t bound : {std::size_t{1}, std::size_t{3}, std::size_t{21}, screenlib::LineReader::kMaxLine}) {
        const std::vector<std::string> expected = plainReading(bound);
        // Pieces of one byte part every carriage return from its line feed. 70000 is more than the
        // whole text, so there a piece can also be limited by the room offered or by what is left.
        for (std::size_t most : {1, 2, 3, 9, 70000}) {
            SCOPED_TRACE(testing::Message() << "bound " << bound << ", pieces of at most " << most);
            std::size_t at = 0;
            screenlib::LineReader in(
                [&](char* into, std::size_t room) {
                    // The 1 keeps a piece from being empty while text remains, since a piece of 0
                    // bytes is how the reader learns of the end. The room must be respected, as
                    // the copy goes straight into the reader's memory.
                    const std::size_t n = std::min({room, 1 + random() % most, text.size() - at});
                    std::memcpy(into, text.data() + at, n);
                    at += n;
                    return n;
                },
                bound);
            std::vector<std::string> got;
            while (!in.atEnd()) {
                const std::string_view line = in.nextLine();
                // The line is only a view, so its text is copied before the reader is used again;
                // comparing the view with itself would prove nothing.
                const std::string copy(line);
                // The answer is not used. The call is here for its side effects: finding out
                // whether more follows can take another read, and that must not move or overwrite
                // the line just given.
                in.atEnd();
                ASSERT_EQ(line, copy) << "asking for the end keeps the line";
                got.push_back(copy);
            }
            EXPECT_EQ(got, expected);
            EXPECT_EQ(errorOf([&] { in.nextLine(); }), 62);
        }
    }
}

TEST_F(FilesTest, LongLinesLineEndsAcrossTwoBlocksAndTheBound) {
    const std::size_t block = screenlib::LineReader::kReadBlock;
    // y is one byte short of a block, so the carriage return after it is the block's last byte and
    // a line feed would be the next block's first. x runs through two whole blocks into a third,
    // and big is just as long as a line may be.
    const std::string y(block - 1, 'y'), x(2 * block + 5, 'x'), big(screenlib::LineReader::kMaxLine, 'b');
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"a carriage return ending the first block, its line feed the next", y + "\r\nlast", {y, "last"}},
        {"a carriage return ending the first block, then text", y + "\rlast", {y, "last"}},
        {"a carriage return ending the file at the end of a block", y + "\r", {y}},
        {"a line over two blocks long", x + "\r\n" + x + "\r\n", {x, x}},
        {"a line of the bound's length ends at its carriage return", big + "\r\nlast", {big, "last"}},
        {"a longer line is cut after the bound; the rest is the next line", big + x + "\r\n", {big, x}},
        {"and again for a line of several bounds", big + big + "yy", {big, big, "yy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir / "in.txt", c.content);
        t.open(1, "in.txt", FileMode::Input);
        for (const std::string& line : c.lines) EXPECT_EQ(t.readLine(1), line);
        // Checked after the listed lines, this shows that a final line end does not start one
        // more, empty line.
        EXPECT_TRUE(t.eof(1));
        t.close(1);
    }
}

TEST_F(FilesTest, WritingAppendingAndReplacing) {
    t.open(2, "out.txt", FileMode::Output);
    t.write(2, "a");
    // The false leaves off the line end, so the file stops in the middle of a line. The append
    // further down then continues that line: "b" and "c" become "bc".
    t.write(2, "b", false);
    t.close(2);
    EXPECT_EQ(readFile(dir / "out.txt"), "a\r\nb");
    t.open(2, "OUT.TXT", FileMode::Append);  // found without regard to case
    t.write(2, "c");
    t.close(2);
    EXPECT_EQ(readFile(dir / "out.txt"), "a\r\nbc\r\n");
    // Opening for output empties the file even when nothing is written before the close.
    t.open(2, "out.txt", FileMode::Output);
    t.close(2);
    EXPECT_EQ(readFile(dir / "out.txt"), "");
    t.close(9);  // closing a number that is not open is no error
}

// A file saved whole, in each of the three modes: it changes only at close,
// through a link where it really lies, keeping its permissions, and nothing
// else is left beside it.
TEST_F(FilesTest, SavedWholeReplacesOnlyAtCloseThroughALinkKeepingThePermissions) {
    struct Case {
        FileMode mode;
        const char* want;
    };
    for (const Case& c : {Case{FileMode::OutputAtomic, "new\r\n"}, Case{FileMode::OutputLocked, "new\r\n"},
                          Case{FileMode::AppendAtomic, "old\r\nnew\r\n"}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Each mode starts from a new directory, so a file left by one mode can't be taken for the
        // next one's.
        std::filesystem::remove_all(dir / "area");
        std::filesystem::create_directory(dir / "area");
        writeFile(dir / "area" / "real.txt", "old\r\n");
        ::chmod((dir / "area" / "real.txt").c_str(), 0640);
        // The link's target is relative to the link's own directory, area, not to the current
        // directory. A save that took it from the current directory would miss real.txt.
        std::filesystem::create_symlink("real.txt", dir / "area" / "postrak.set");
        t.open(1, "AREA\\POSTRAK.SET", c.mode);
        t.write(1, "new");
        EXPECT_EQ(readFile(dir / "area" / "real.txt"), "old\r\n");
        t.close(1);
        // Renaming a new file onto the link's name would replace the link itself and leave
        // real.txt old; this check and the next catch that.
        EXPECT_TRUE(std::filesystem::is_symlink(dir / "area" / "postrak.set"));
        EXPECT_EQ(readFile(dir / "area" / "real.txt"), c.want);
        struct stat st;
        ASSERT_EQ(::stat((dir / "area" / "real.txt").c_str(), &st), 0);
        // The mask removes the file type bits that st_mode also holds. 0640 is set by chmod, which
        // the umask does not touch, so a newly made file would hardly have it by chance.
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir / "area")) names.insert(e.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"postrak.set", "real.txt"}));
    }
}

// Two saves of one file at once, each under a temporary name of its own:
// both succeed, and the file is the whole of one of them.
TEST_F(FilesTest, TwoSavesAtOnceEachBuildApart) {
    writeFile(dir / "postrak.set", "old");
    t.open(1, "postrak.set", FileMode::OutputAtomic);
    t.open(2, "postrak.set", FileMode::OutputAtomic);
    t.write(1, "first");
    t.write(2, "second");
    // The closes decide the outcome, not the opens or writes: each puts its own text in place of
    // the whole file, so the later close wins.
    t.close(1);
    EXPECT_EQ(readFile(dir / "postrak.set"), "first\r\n");
    t.close(2);
    EXPECT_EQ(readFile(dir / "postrak.set"), "second\r\n");
    // One entry in the directory means that neither temporary file is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

// An all-or-nothing append: a missing file is made; a failed write leaves the
// file as it was.
TEST_F(FilesTest, AtomicAppendMakesAMissingFileAndAddsNothingOnFailure) {
    writeFile(dir / "real.txt", "old\r\n");
    std::filesystem::create_symlink("real.txt", dir / "inquiry.txt");
    t.open(2, "made.txt", FileMode::AppendAtomic);
    t.write(2, "first");
    t.close(2);
    EXPECT_EQ(readFile(dir / "made.txt"), "first\r\n");

    // A write that fails (the file size limit, lowered for a moment) leaves
    // the file as it was, and a file that was missing missing.
    struct rlimit before;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default this signal ends the process. Ignored, it lets the write beyond the limit fail
    // with an error that the table can report.
    const auto signalBefore = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit low = before;
    // Only the soft limit is lowered, so it can be raised again without special rights. The 7
    // bytes already in made.txt fit within 16, while the 64 added ones do not.
    low.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    t.open(3, "made.txt", FileMode::AppendAtomic);
    // The number is kept and checked only once the limit is back: the limit holds for the whole
    // process, and a failure message written to a file could run into it too.
    const int tooLong = errorOf([&] { t.write(3, std::string(64, 'x')); });
    t.open(4, "missing.txt", FileMode::AppendAtomic);
    const int tooLongToo = errorOf([&] { t.write(4, std::string(64, 'x')); });
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, signalBefore);
    // Closing after a failed write must not put the unfinished text in place; the checks below
    // look at the files after this.
    t.closeAll();
    EXPECT_EQ(tooLong, 75);
    EXPECT_EQ(tooLongToo, 75);
    EXPECT_EQ(readFile(dir / "made.txt"), "first\r\n");
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"inquiry.txt", "made.txt", "real.txt"}));
}

TEST_F(FilesTest, AReadErrorEndsTheFile) {
    // Reading this file from its start fails on every Linux system.
    t.open(1, "/proc/self/mem", FileMode::Input);
    // A failed read has a number of its own, apart from the 62 for reading past the end.
    EXPECT_EQ(errorOf([&] { t.readLine(1); }), 57);
    EXPECT_TRUE(t.eof(1)) << "a handler that passes the error over does not read again and again";
}

TEST_F(FilesTest, ErrorNumbers) {
    std::filesystem::create_directory(dir / "sub");
    writeFile(dir / "ro.txt", "x");
    ::chmod((dir / "ro.txt").c_str(), 0444);
    struct Case {
        const char* name;
        std::function<void()> op;
        int number;
    };
    const bool root = ::geteuid() == 0;
    // The operations with [&] go through the table, the others call functions that work from the
    // current directory. Opening on an unmapped drive gives 76 for output but 53 for input, while
    // a missing directory gives 76 for both. sub must survive the attempts to delete and make it,
    // as later cases need it.
    std::vector<Case> cases = {
        {"missing file for reading", [&] { t.open(1, "nope.txt", FileMode::Input); }, 53},
        {"missing directory", [&] { t.open(1, "nodir\\x.txt", FileMode::Output); }, 76},
        {"missing directory for reading", [&] { t.open(1, "nodir\\x.txt", FileMode::Input); }, 76},
        {"unmapped drive", [&] { t.open(1, "Q:X.TXT", FileMode::Output); }, 76},
        {"unmapped drive for reading", [&] { t.open(1, "Q:\\DIR\\X.TXT", FileMode::Input); }, 53},
        {"delete a directory", [] { screenlib::dosfs::removeFiles("sub"); }, 75},
        {"empty name", [&] { t.open(1, "", FileMode::Output); }, 52},
        {"a directory", [&] { t.open(1, "sub", FileMode::Input); }, 75},
        {"not open", [&] { t.readLine(7); }, 52},
        {"make existing directory", [] { screenlib::dosfs::makeDir("sub"); }, 75},
        {"make in missing directory", [] { screenlib::dosfs::makeDir("a\\b"); }, 76},
        {"remove missing directory", [] { screenlib::dosfs::removeDir("nope"); }, 76},
        {"delete nothing", [] { screenlib::dosfs::removeFiles("*.zzz"); }, 53},
        {"delete missing file", [] { screenlib::dosfs::removeFiles("nope.txt"); }, 53},
    };
    // Root may write a file whatever its permissions, so for root this case would find no error.
    if (!root) cases.push_back({"read-only file", [&] { t.open(1, "ro.txt", FileMode::Output); }, 75});
    for (auto& c : cases) {
        EXPECT_EQ(errorOf(c.op), c.number) << c.name;
        // Should a case open its file against expectation, number 1 is closed again before the
        // next case uses it.
        t.closeAll();
    }
    writeFile(dir / "sub" / "f", "x");
    EXPECT_EQ(errorOf([] { screenlib::dosfs::removeDir("sub"); }), 75) << "not empty";
}

TEST_F(FilesTest, DriveLettersBackslashesAndCase) {
    std::filesystem::create_directories(dir / "floppy" / "Msgs");
    writeFile(dir / "floppy" / "Msgs" / "A4-in.txt", "x");
    testsupport::ScopedEnv floppy{"DOS_DRIVE_A", (dir / "floppy").string()};
    EXPECT_EQ(screenlib::dospath::resolve("a:\\MSGS\\A4-IN.TXT"), (dir / "floppy" / "Msgs" / "A4-in.txt").string());
    // Without a backslash after the colon the path still starts at the drive's directory, and
    // blanks at its end are dropped.
    EXPECT_EQ(screenlib::dospath::resolve("A:msgs\\a4-in.txt  "), (dir / "floppy" / "Msgs" / "A4-in.txt").string());
    // Nothing of this name exists, so its spelling is kept and only the backslash changes.
    EXPECT_EQ(screenlib::dospath::resolve("ptrktemp\\NEW.TXT"), "ptrktemp/NEW.TXT");
    floppy.unset("DOS_DRIVE_A");
    EXPECT_EQ(errorOf([] { screenlib::dospath::resolve("A:X"); }), 76);
}

// The paths that postrak-setup writes: DOS paths relative to the directory the
// programs start in, found there without regard to case, also from a drive
// mapped to that directory and from a directory below it.
TEST_F(FilesTest, RelativeDosPathsStartAtTheCurrentDirectory) {
    namespace dp = screenlib::dospath;
    for (const char* sub : {"archive", "work/sub", "reader"}) std::filesystem::create_directories(dir / sub);
    // Each file holds its own path, so reading a line tells which file was really opened.
    for (const char* file : {"archive/MSGS.ZIP", "work/921015.LNH", "work/921102.lnh", "reader/SAVED.TXT"})
        writeFile(dir / file, file);
    testsupport::ScopedEnv drive{"DOS_DRIVE_M", dir.path().string()};
    const std::string m = dir.path().string();
    struct Case {
        const char* dos;
        std::string host;
    };
    // Parts that exist take their spelling on the host, and the rest stays as typed:
    // "work\\NEW.TXT" gives "work/NEW.TXT". The ".", the ".." and a final separator are kept, not
    // folded away.
    const std::vector<Case> cases = {
        {"ARCHIVE\\MSGS.ZIP", "archive/MSGS.ZIP"},
        {".\\ARCHIVE\\", "./archive/"},
        {"READER\\saved.txt  ", "reader/SAVED.TXT"},
        {"WORK\\SUB\\..\\921015.lnh", "work/sub/../921015.LNH"},
        {"work\\NEW.TXT", "work/NEW.TXT"},
        {"M:WORK\\921102.LNH", m + "/work/921102.lnh"},
        {"M:\\READER\\SAVED.TXT", m + "/reader/SAVED.TXT"},
    };
    for (const Case& c : cases) EXPECT_EQ(dp::resolve(c.dos), c.host) << c.dos;
    // The vectors are compared in order, so expand must give a fixed one; a directory itself lists
    // its names in no set order.
    EXPECT_EQ(dp::expand("WORK\\*.LNH"), (std::vector<std::string>{"work/921015.LNH", "work/921102.lnh"}));

    t.open(1, "READER\\SAVED.TXT", FileMode::Input);
    EXPECT_EQ(t.readLine(1), "reader/SAVED.TXT");
    t.open(2, "WORK\\A4-in.txt", FileMode::Output);
    t.closeAll();
    EXPECT_TRUE(std::filesystem::exists(dir / "work" / "A4-in.txt")) << "a new file goes into the directory found";
    // The directory is there and only the file is missing, hence 53; in the next line the
    // directory is missing, hence 76.
    EXPECT_EQ(errorOf([&] { t.open(3, "WORK\\NONE.TXT", FileMode::Input); }), 53);
    EXPECT_EQ(errorOf([&] { t.open(3, "NONE\\X.TXT", FileMode::Input); }), 76);
    t.closeAll();

    // This comes last, since the relative names above count from the scratch directory.
    std::filesystem::current_path(dir / "work");
    EXPECT_EQ(dp::resolve("..\\ARCHIVE\\MSGS.ZIP"), "../archive/MSGS.ZIP");
    EXPECT_EQ(dp::resolve("SUB"), "sub");
}

TEST_F(FilesTest, WildcardDeleteMatchesWithinOneNameWithoutCase) {
    for (const char* n : {"a.lnh", "B.LNH", "c.txt", "noext"}) writeFile(dir / n, "x");
    screenlib::dosfs::removeFiles("*.LnH");
    EXPECT_FALSE(std::filesystem::exists(dir / "a.lnh"));
    EXPECT_FALSE(std::filesystem::exists(dir / "B.LNH"));
    EXPECT_TRUE(std::filesystem::exists(dir / "c.txt"));
    screenlib::dosfs::removeFiles("*.*");
    EXPECT_FALSE(std::filesystem::exists(dir / "noext")) << "*.* matches names without a dot";
    // Each question mark stands for one character, here "1" and "0", and the star for "LNH". The
    // pattern must cover the whole name, so the X left over in the next check prevents a match.
    EXPECT_TRUE(screenlib::dospath::wildMatch("92??15.*", "921015.LNH"));
    EXPECT_FALSE(screenlib::dospath::wildMatch("*.LNH", "x.LNHX"));
}

TEST_F(FilesTest, SettingsItems) {
    // Blanks around a number or a plain item are dropped, but those within quotes stay, as does
    // the comma there. What follows a closing quote, here "junk", is skipped up to the next comma.
    writeFile(dir / "items.txt", " 14 ,\"  a,b \" junk,plain text  ,\"\"\r\n-3,\"x\"");
    t.open(1, "items.txt", FileMode::Input);
    EXPECT_EQ(t.readItemNumber(1), 14);
    EXPECT_EQ(t.readItemString(1), "  a,b ");
    EXPECT_EQ(t.readItemString(1), "plain text");
    EXPECT_EQ(t.readItemString(1), "");
    EXPECT_EQ(t.readItemNumber(1), -3) << "a line end separates items like a comma";
    EXPECT_EQ(t.readItemString(1), "x");
    EXPECT_EQ(errorOf([&] { t.readItemString(1); }), 62);
}
