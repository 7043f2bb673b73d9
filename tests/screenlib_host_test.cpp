// The host layer's look-ups (current and program directory, installed and
// readable files) and its write-all helper.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "screenlib/host/cp437.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/file_table.h"
#include "screenlib/host/io.h"
#include "screenlib/host/locations.h"
#include "screenlib/host/unique_name.h"
#include "support/scoped_env.h"
#include "support/test_support.h"

namespace fsys = std::filesystem;

namespace {

TEST(HostLocations, CurrentAndProgramDirectory) {
    testsupport::ScratchDir scratch;
    EXPECT_EQ(fsys::path(screenlib::host::currentDirectory()), fsys::current_path());
    // The test program is built in the tools' directory.
    const std::string dir = screenlib::host::programDirectory();
    // This must stop the test, because back() on an empty string is undefined.
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    // Compares the directories themselves, so two spellings of one path, for instance through a
    // link, count as equal.
    EXPECT_TRUE(fsys::equivalent(dir, testsupport::toolsDir()));
}

TEST(HostLocations, InstalledFileIsTheFirstReadableCandidateResolved) {
    // Moves the current directory away from the tools, so a candidate found below can't have been
    // taken from there.
    testsupport::ScratchDir scratch;
    // The path ends in a slash, so parent_path only takes that off and filename then gives the
    // last directory. For a program in /x/tools/ the candidate becomes "../tools/batchsh", which
    // leads up and back down to the same file.
    const fsys::path programDir = screenlib::host::programDirectory();
    // A candidate above the program's directory, reached through "..".
    const std::string relative = "../" + programDir.parent_path().filename().string() + "/" +
                                 fsys::path(testsupport::toolsDir() / "batchsh").filename().string();
    // The missing first candidate is passed over without an error, and the path returned has its
    // ".." and links resolved.
    EXPECT_EQ(screenlib::host::installedFile({"no-such-file", relative}),
              fsys::canonical(testsupport::toolsDir() / "batchsh").string());
    EXPECT_EQ(screenlib::host::installedFile({"no-such-file", "nor-this"}), "");
}

TEST(DosFiles, ReadableIsAnOrdinaryFileThatOpensForReading) {
    testsupport::ScratchDir scratch;
    testsupport::writeFile(scratch / "NOTES.TXT", "x");
    fsys::create_directory(scratch / "sub");
    EXPECT_TRUE(screenlib::dosfs::isReadable("notes.txt")) << "found without regard to case";
    EXPECT_FALSE(screenlib::dosfs::isReadable("missing.txt"));
    // A directory can be opened for reading on Linux, so trying to open it is not enough; the kind
    // of file has to be checked as well.
    EXPECT_FALSE(screenlib::dosfs::isReadable("sub"));
    // The answer is false and not an error: a HostError thrown here would fail the test.
    EXPECT_FALSE(screenlib::dosfs::isReadable("Q:\\notes.txt")) << "an unmapped drive";
    ::chmod((scratch / "NOTES.TXT").c_str(), 0);
    if (::geteuid() != 0) {  // root reads anyway
        EXPECT_FALSE(screenlib::dosfs::isReadable("notes.txt"));
    }
}

TEST(WriteAll, WritesEverythingOrGivesTheErrno) {
    testsupport::ScratchDir scratch;
    // A single write may take fewer bytes than it is given. A result of 0 must mean that all of
    // this 1 MiB went out, which the comparison with the file confirms.
    const std::string big(1 << 20, 'z');
    int fd = ::open((scratch / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(screenlib::io::writeAll(fd, big), 0);
    ::close(fd);
    EXPECT_EQ(testsupport::readFile(scratch / "out"), big);

    // fd still holds the old number, so no file opened in between may be left open, or it could be
    // given that number and take the write.
    EXPECT_EQ(screenlib::io::writeAll(fd, "x"), EBADF) << "a closed descriptor";
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    ::close(p[0]);
    // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process.
    // Ignored, it leaves the write to fail with EPIPE. The former handling is put back afterwards
    // for the other tests.
    auto old = ::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(screenlib::io::writeAll(p[1], "x"), EPIPE) << "nobody reads";
    ::signal(SIGPIPE, old);
    ::close(p[1]);
}

TEST(DosDrives, AHostDirectoryShowsOnTheDeepestDriveThatHoldsIt) {
    namespace dp = screenlib::dospath;
    testsupport::ScratchDir scratch;
    fsys::create_directories(scratch / "c" / "work" / "sub");
    fsys::create_directory(scratch / "elsewhere");
    fsys::create_directory_symlink(scratch / "c" / "work", scratch / "link");
    testsupport::ScopedEnv drives;
    // D lies within C and is written with a slash at its end, C without one; neither form may
    // change what is shown.
    drives.set("DOS_DRIVE_C", (scratch / "c").string())
        .set("DOS_DRIVE_D", (scratch / "c" / "work").string() + "/")
        .set("DOS_DRIVE_Q", "");
    struct Case {
        const char* what;
        std::string dir;
        std::string shown;
    };
    // The sub directory is on both drives, as C:\work\sub and D:\sub, and the longer mapped
    // directory wins. The link leads to D's own directory, so it shows as the root. A directory on
    // no drive comes back as its resolved host path, and one that does not exist comes back as
    // given.
    const std::vector<Case> cases = {
        {"the root of a drive", (scratch / "c").string(), "C:\\"},
        {"the deeper of two drives", (scratch / "c" / "work" / "sub").string(), "D:\\sub"},
        {"through a link", (scratch / "link").string(), "D:\\"},
        {"on no drive", (scratch / "elsewhere").string(), fsys::canonical(scratch / "elsewhere").string()},
        {"a directory that is not there", "/no/such/dir", "/no/such/dir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dp::displayDir(c.dir), c.shown);
    }
    EXPECT_EQ(dp::driveOf((scratch / "c" / "work").string()).letter, 'D');
    // The letter 0 means that no drive holds the directory.
    EXPECT_EQ(dp::driveOf("/no/such/dir").letter, 0);

    EXPECT_TRUE(dp::isDriveOnly("c:"));
    // With the backslash it is a path to the drive's root and no longer the drive alone.
    EXPECT_FALSE(dp::isDriveOnly("c:\\"));
    EXPECT_FALSE(dp::hasUnmappedDrive("c:\\x"));
    EXPECT_TRUE(dp::hasUnmappedDrive("q:"));
    // A colon further on in the path makes no drive, so there is none that could be unmapped;
    // driveLetter gives 0 for the same path below.
    EXPECT_FALSE(dp::hasUnmappedDrive("work\\q:"));
    EXPECT_EQ(dp::driveLetter("c:\\x"), 'C');
    EXPECT_EQ(dp::driveLetter("work\\q:"), 0);
    // The letter may be in either case, and the directory comes back as the variable gives it.
    EXPECT_EQ(dp::driveDirectory('c'), (scratch / "c").string());
    EXPECT_EQ(dp::driveDirectory('Q'), "");
}

// The one rule of unique file names: what the unzip batch can hand to the
// unpacker as the name of one member to unpack into the temporary directory.
TEST(UniqueNames, OnlyANameThatCanBeFetchedPasses) {
    using screenlib::NameFault;
    struct Case {
        std::string name;
        std::optional<NameFault> fault;
    };
    // Blanks at the end are ignored before the name is judged, so "..  " is still a dot name, but
    // a blank before or within the name is a fault. Only one or two dots alone are refused: "..."
    // passes. A colon counts as a path wherever it stands, as in "AB:C.D".
    const std::vector<Case> cases = {
        {"921015.LNH", std::nullopt},
        {"921015.LNH   ", std::nullopt},  // an inquiry entry's blanks to column 12
        {"NOTES", std::nullopt},          // no extension: the converter's form, not the rule's
        {"A-B.TXT", std::nullopt},
        {"...", std::nullopt},
        {"LONGER.THAN.12", std::nullopt},  // the length is the converter's form too
        {"", NameFault::Empty},
        {"    ", NameFault::Empty},
        {"-o", NameFault::Option},
        {"-O.LNH", NameFault::Option},
        {"--", NameFault::Option},
        {"a b", NameFault::Blank},
        {" 921015.LNH", NameFault::Blank},  // a blank before the name is inside it too
        {"921015.LNH\x1b", NameFault::ControlCharacter},
        {"AB\rC.TXT", NameFault::ControlCharacter},
        {"AB\nC.TXT", NameFault::ControlCharacter},
        {"9210\t15.LNH", NameFault::ControlCharacter},
        {"x/../y", NameFault::Path},
        {"/abs", NameFault::Path},
        {"SUB\\X.Y", NameFault::Path},
        {"C:X.Y", NameFault::Path},
        {"AB:C.D", NameFault::Path},
        {"*.LNH", NameFault::Wildcard},
        {"9210?5.LNH", NameFault::Wildcard},
        {".", NameFault::DotName},
        {"..  ", NameFault::DotName},
    };
    for (const Case& c : cases) {
        // PrintToString writes control characters as escapes, so a failing name can't disturb the
        // terminal.
        SCOPED_TRACE(testing::PrintToString(c.name));
        EXPECT_EQ(screenlib::uniqueNameFault(c.name), c.fault);
    }
}

TEST(UniqueNames, StoredNamesWithAPathGiveNoUniqueName) {
    struct Case {
        std::string stored;
        std::optional<std::string_view> fault;
    };
    // A name may have several faults, and one is reported: "x/../y" also holds a directory part
    // but is named for its "..", and "/abs" for being absolute. Slash and backslash both separate
    // parts, and a part ".. " with a blank after it still counts as "..".
    const std::vector<Case> cases = {
        {"921015.LNH", std::nullopt},
        {"-o", std::nullopt},  // the last name is the rule's to judge
        {"E\x1b[2J.TXT", "holds a control character"},
        {"x/../y", "holds .., a way out of the directory it is unpacked into"},
        {"..", "holds .., a way out of the directory it is unpacked into"},
        {"x\\.. \\y", "holds .., a way out of the directory it is unpacked into"},
        {"/abs", "is an absolute path"},
        {"\\abs", "is an absolute path"},
        {"C:X.TXT", "begins with a drive"},
        {"OLD/0311.ABC", "holds a directory part"},
        {"OLD\\0311.ABC", "holds a directory part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stored));
        EXPECT_EQ(screenlib::storedNameFault(c.stored), c.fault);
    }
}

TEST(CaretForm, ControlCharactersShowAsCaretsAndTheRestAsItStands) {
    EXPECT_EQ(screenlib::caretForm("921015.LNH"), "921015.LNH");
    // The character shown is the control character with its bit of 64 flipped: 27 gives 91, "[",
    // 13 gives 77, "M", and 127 gives 63, "?".
    EXPECT_EQ(screenlib::caretForm("E\x1b[2J\r\n\t\x7f.TXT"), "E^[[2J^M^J^I^?.TXT");
    // The length is given because the string begins with a character 0.
    EXPECT_EQ(screenlib::caretForm(std::string("\0\x1f", 2)), "^@^_");
    // Where char is signed these bytes are negative, so a plain test for less than 32 would
    // wrongly take them for control characters.
    EXPECT_EQ(screenlib::caretForm("\xc4 Area: \x80"), "\xc4 Area: \x80");  // PC characters are no controls
}

}  // namespace
