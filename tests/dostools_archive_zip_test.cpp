// pkzip run as a program: updating, the compression batch's line, building elsewhere, failures.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sstream>

#include "dostools_archive_support.h"

namespace {

using namespace archivetest;
using testsupport::readFile;
using testsupport::writeFile;

// Each test starts with the empty directories work, arch and build. `archive` is only a path at
// first: the file appears when a test packs something or writes it by hand.
class Pack : public ::testing::Test {
protected:
    Pack() {
        for (const char* d : {"work", "arch", "build"}) fsys::create_directories(scratch / d);
    }

    // The member names as the ordinary unzip tool lists them.
    std::set<std::string> members(const fsys::path& archive) {
        RunResult r = run({"unzip", "-Z1", archive.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        std::set<std::string> names;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) names.insert(line);
        return names;
    }

    // Lets unzip unpack each member and check its CRC, so an independent program judges what pkzip
    // wrote. It tests integrity only; the names and contents are checked separately.
    void expectSound(const fsys::path& archive) {
        RunResult r = run({"unzip", "-t", archive.string()});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("No errors detected"), std::string::npos) << r.out;
    }

    std::string memberText(const fsys::path& archive, const std::string& name) {
        return run({"unzip", "-p", archive.string(), name}).out;
    }

    testsupport::ScratchDir scratch;
    // Built from `scratch`, which must stay declared above it.
    fsys::path archive = scratch / "arch" / "SAVED.ZIP";
};

TEST_F(Pack, UpdateAddsOnlyNewAndNewerFiles) {
    writeFile(scratch / "work" / "921015.LNH", "first board\r\n");
    writeFile(scratch / "work" / "921016.LNH", "second board\r\n");
    writeFile(scratch / "work" / "note.txt", "not a message file");
    // The times are set after writing, because writing a file gives it the current time.
    setMtime(scratch / "work" / "921015.LNH", 1600000001);
    setMtime(scratch / "work" / "921016.LNH", 1600000001);

    RunResult first = runTool("pkzip", {"arch/SAVED.ZIP", "work\\*.lnh", "-u"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("921015.LNH"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("921016.LNH"), std::string::npos) << first.out;
    expectSound(archive);
    EXPECT_EQ(members(archive), (std::set<std::string>{"921015.LNH", "921016.LNH"}));
    // "Defl:N" is how unzip lists a deflated member, so the messages were compressed and not
    // merely stored.
    RunResult listing = run({"unzip", "-v", archive.string()});
    EXPECT_NE(listing.out.find("Defl:N"), std::string::npos) << listing.out;

    writeFile(scratch / "work" / "921016.LNH", "second board, more\r\n");
    // A hundred seconds later than the packed copy, far beyond the two-second step of DOS times.
    setMtime(scratch / "work" / "921016.LNH", 1600000101);
    // This file is new to the archive, so it must be added whatever its time. Its lower-case
    // ending also has to match the pattern *.LNH.
    writeFile(scratch / "work" / "921017.lnh", "third board\r\n");
    RunResult second = runTool("pkzip", {"-u", "arch/SAVED.ZIP", "work\\*.LNH"});
    EXPECT_EQ(second.status, 0) << second.err;
    // The unchanged file must not be mentioned, which shows that it was passed over and not packed
    // again.
    EXPECT_EQ(second.out.find("921015.LNH"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("921016.LNH"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("921017.lnh"), std::string::npos) << second.out;
    expectSound(archive);
    EXPECT_EQ(members(archive), (std::set<std::string>{"921015.LNH", "921016.LNH", "921017.lnh"}));
    EXPECT_EQ(memberText(archive, "921016.LNH"), "second board, more\r\n");
    EXPECT_EQ(memberText(archive, "921015.LNH"), "first board\r\n");

    // Nothing newer: the archive is not even rewritten.
    std::string before = readFile(archive);
    RunResult third = runTool("pkzip", {"arch/SAVED.ZIP", "work\\*.LNH", "-u"});
    EXPECT_EQ(third.status, 0) << third.err;
    EXPECT_EQ(readFile(archive), before);

    // Without -u every file named is packed again.
    RunResult add = runTool("pkzip", {"arch/SAVED.ZIP", "work\\921015.lnh"});
    EXPECT_EQ(add.status, 0) << add.err;
    // The file has not changed since it was packed, yet it must be reported: only -u compares
    // times. The count below shows that the other members stay.
    EXPECT_NE(add.out.find("921015.LNH"), std::string::npos) << add.out;
    EXPECT_EQ(members(archive).size(), 3u);
}

// An archive from another tool may hold only DOS times, which step by two
// seconds: a file one second past its member's DOS time is not newer.
TEST_F(Pack, UpdateAgainstDosTimesToleratesTheirTwoSecondSteps) {
    fsys::path file = scratch / "work" / "921015.LNH";
    writeFile(file, "messages\r\n");
    writeStoredZip(archive, {{"921015.LNH", "messages\r\n"}});  // DOS time 2020-01-01 12:00:00, local
    // The same moment as the fixed DOS time of `writeStoredZip`: year 1900 + 120, month 0 for
    // January. DOS times are local, so `mktime` with tm_isdst at -1 finds the matching second in
    // whatever time zone the test runs.
    std::tm noon{};
    noon.tm_year = 120;
    noon.tm_mday = 1;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    const std::time_t stored = std::mktime(&noon);
    setMtime(file, stored + 1);
    std::string before = readFile(archive);

    RunResult same = runTool("pkzip", {"-u", "arch/SAVED.ZIP", "work\\921015.LNH"});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(readFile(archive), before);

    // Eleven seconds is more than the rounding can explain, so now the file has to be packed.
    setMtime(file, stored + 11);
    RunResult newer = runTool("pkzip", {"-u", "arch/SAVED.ZIP", "work\\921015.LNH"});
    EXPECT_EQ(newer.status, 0) << newer.err;
    EXPECT_NE(newer.out.find("921015.LNH"), std::string::npos) << newer.out;
    expectSound(archive);
    EXPECT_EQ(members(archive), std::set<std::string>{"921015.LNH"});
}

// The compression batch's line, with its drive letters, -z and -bc:.
TEST_F(Pack, CompressionBatchLineWithCommentAndBuildDrive) {
    // This directory plays drive C:, by way of DOS_DRIVE_C.
    fsys::path c = scratch / "c";
    for (const char* d : {"MSGS", "WORK"}) fsys::create_directories(c / d);
    writeFile(c / "WORK" / "921015.lnh", "messages\r\n");
    writeFile(c / "WORK" / "A.LNH", "more messages\r\n");
    writeFile(c / "WORK" / "x.txt", "other");
    // -z takes the comment from standard input. -bc: asks to build on drive C:, which is the
    // directory `c` itself, so a leftover temporary file would show up there.
    const std::vector<std::string> line = {"C:\\MSGS\\SAVED.ZIP", "C:\\WORK\\*.LNH", "-u", "-z", "-bc:"};

    RunResult r = runTool("pkzip", line, RunOptions().env("DOS_DRIVE_C", c.string()).input("Saved in October\n"));
    EXPECT_EQ(r.status, 0) << r.err;
    fsys::path saved = c / "MSGS" / "SAVED.ZIP";
    expectSound(saved);
    EXPECT_EQ(members(saved), (std::set<std::string>{"921015.lnh", "A.LNH"}));
    EXPECT_NE(run({"unzip", "-z", saved.string()}).out.find("Saved in October"), std::string::npos);
    EXPECT_EQ(namesIn(c), (std::set<std::string>{"MSGS", "WORK"}));  // nothing left where it was built
    EXPECT_EQ(namesIn(c / "MSGS"), std::set<std::string>{"SAVED.ZIP"});

    // A later run with nothing typed keeps the comment.
    writeFile(c / "WORK" / "921016.LNH", "new\r\n");
    // The added file forces a real rewrite of the archive. If there were nothing to update, the
    // comment would survive without pkzip doing anything to keep it.
    RunResult again = runTool("pkzip", line, RunOptions().env("DOS_DRIVE_C", c.string()));
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(members(saved).size(), 3u);
    EXPECT_NE(run({"unzip", "-z", saved.string()}).out.find("Saved in October"), std::string::npos);
}

TEST_F(Pack, OptionsInEveryDosForm) {
    writeFile(scratch / "work" / "921015.LNH", "messages\r\n");
    // Each line asks to update, to take a comment and to build in "nowhere".
    const std::vector<std::vector<std::string>> lines = {
        {"-U", "-Z", "-Bnowhere", "arch/SAVED.ZIP", "work\\*.LNH"},
        {"arch/SAVED.ZIP", "-uzbnowhere", "work\\*.LNH"},
        {"arch/SAVED.ZIP  ", "", "work\\*.lnh ", "-z ", "-a", "-u", "-bnowhere"},
    };
    // Between them the lines cover upper case, options before and after the names, several letters
    // behind one dash with the rest of the argument as the directory of b, trailing blanks, an
    // empty argument and the extra option -a.
    for (const auto& line : lines) {
        // Without this the second and third line would find an archive that is already up to date
        // and pack nothing.
        fsys::remove(archive);
        RunResult first = runTool("pkzip", line, RunOptions().input("October\n"));
        EXPECT_EQ(first.status, 0) << first.err;
        // A build directory that does not exist is only a warning. The status stays 0 and the
        // archive is complete all the same.
        EXPECT_NE(first.err.find("pkzip: cannot build in 'nowhere'"), std::string::npos) << first.err;
        EXPECT_NE(run({"unzip", "-z", archive.string()}).out.find("October"), std::string::npos);
        EXPECT_EQ(members(archive), std::set<std::string>{"921015.LNH"});
        // The same line again, now with nothing changed and no comment typed.
        RunResult second = runTool("pkzip", line);
        EXPECT_NE(second.out.find("Nothing to update"), std::string::npos) << second.out;
    }
}

TEST_F(Pack, UnmappedBuildDriveFallsBackBesideTheArchive) {
    writeFile(scratch / "work" / "921015.LNH", "messages\r\n");
    // The variable is removed so that a mapping in the environment of the test run cannot make the
    // drive valid.
    RunResult r = runTool("pkzip", {"arch/SAVED.ZIP", "work\\*.LNH", "-bc:"}, RunOptions().unset("DOS_DRIVE_C"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("pkzip: cannot build in 'c:': drive C: is not mapped"), std::string::npos) << r.err;
    expectSound(archive);
    // The fallback builds in this directory, so this also shows that its temporary file is gone.
    EXPECT_EQ(namesIn(scratch / "arch"), std::set<std::string>{"SAVED.ZIP"});
}

// Random bytes do not deflate, so a member takes about `n` bytes in the archive too. The fixed
// seed gives the same bytes on every run, and the cast keeps the low 8 bits of each number.
std::string noise(std::size_t n) {
    std::mt19937 gen(42);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

TEST_F(Pack, AFailedBuildLeavesTheOldArchiveAsItWas) {
    writeFile(scratch / "work" / "921015.LNH", "messages\r\n");
    // Makes the good archive that the failing runs must leave alone. ASSERT stops here if that
    // fails, since the cases would then prove nothing.
    ASSERT_EQ(runTool("pkzip", {"arch/SAVED.ZIP", "work\\*.LNH"}).status, 0);
    // Two MiB that stay two MiB, twice the 1 MiB limit of the "disk full" case, so the build has
    // to fail while writing.
    writeFile(scratch / "work" / "921016.LNH", noise(2 << 20));  // does not shrink
    // It begins with the signature of a local header but has no directory. The tool must report it
    // as damaged and not replace it with a new archive.
    writeFile(scratch / "damaged.zip", "PK\x03\x04 this is no archive at all, it only starts like one");

    // `limit` is the largest file the tool may write, with RLIM_INFINITY for no limit. Status 1 is
    // for files that were not found, 3 for a bad archive, 4 for a failed write.
    struct Case {
        const char* what;
        std::string archive;
        std::vector<std::string> args;
        rlim_t limit;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"spec matching nothing", "arch/SAVED.ZIP", {"work\\*.XYZ"}, RLIM_INFINITY, 1,
         "pkzip: no files match 'work\\*.XYZ'"},
        {"missing directory", "arch/SAVED.ZIP", {"nowhere\\*.LNH"}, RLIM_INFINITY, 1, "pkzip: cannot look for"},
        {"disk full", "arch/SAVED.ZIP", {"work\\*.LNH"}, 1 << 20, 4,
         "pkzip: cannot write zip archive 'arch/SAVED.ZIP': "},
        {"damaged archive", "damaged.zip", {"work\\*.LNH"}, RLIM_INFINITY, 3,
         "pkzip: cannot open zip archive 'damaged.zip': "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew in each round because the cases do not all use the same archive.
        std::string before = readFile(scratch / c.archive);
        std::vector<std::string> args = {c.archive, "-bbuild"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = runTool("pkzip", args, RunOptions().fileSizeLimit(c.limit));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(readFile(scratch / c.archive), before);
        // The build directory must be empty after every failure, not only after a failed write.
        EXPECT_TRUE(namesIn(scratch / "build").empty());
        EXPECT_EQ(namesIn(scratch / "arch"), std::set<std::string>{"SAVED.ZIP"});
    }
    expectSound(archive);
}

// Where the central directory of an archive without a comment starts.
std::uint32_t directoryStart(const std::string& zip) {
    std::uint32_t v = 0;
    // Without a comment the end record is the last 22 bytes, and the directory's offset stands at
    // byte 16 of it. In a file of 1000 bytes that is bytes 994 to 997, low byte first.
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(zip[zip.size() - 22 + 16 + k]);
    return v;
}

// An update writes only what changes: every byte before the old directory is
// kept, the new members and the directory follow. Killed at any moment, it
// leaves the old archive whole, or the new one once that is in its place (a
// SIGKILL may leave its temporary file, which nothing takes for an archive;
// any other ending signal removes it too).
TEST_F(Pack, UpdateKeepsTheUnchangedFrontAndAKillLeavesTheOldArchiveWhole) {
    // Six members of 1 MiB that do not shrink, 921010.LNH to 921015.LNH, give the archive a front
    // of over 6 MiB for the update to keep.
    for (int i = 0; i < 6; ++i) writeFile(scratch / "work" / ("9210" + std::to_string(10 + i) + ".LNH"), noise(1 << 20));
    ASSERT_EQ(runTool("pkzip", {"arch/SAVED.ZIP", "work\\*.LNH"}).status, 0);
    const std::string before = readFile(archive);
    writeFile(scratch / "work" / "921020.LNH", "one more board\r\n");
    ASSERT_EQ(runTool("pkzip", {"-u", "arch/SAVED.ZIP", "work\\*.LNH"}).status, 0);
    const std::string after = readFile(archive);
    // Taken from the old archive: the members end and its directory begins here, so the bytes
    // before this offset are the ones that must not change.
    const std::uint32_t front = directoryStart(before);
    ASSERT_GT(after.size(), front);
    EXPECT_EQ(after.compare(0, front, before, 0, front), 0) << "the members before the change were rewritten";
    expectSound(archive);
    EXPECT_EQ(memberText(archive, "921020.LNH"), "one more board\r\n");

    // Six MiB make the update last long enough for the delays to hit different stages of it.
    writeFile(scratch / "work" / "921021.LNH", noise(6 << 20));
    // The state before 921021.LNH is packed. Each round must end with either exactly these bytes
    // or a complete new archive.
    const std::string old = readFile(archive);
    const std::string pkzip = (testsupport::toolsDir() / "pkzip").string();
    for (int sig : {SIGKILL, SIGTERM}) {
        // With the shortest delays the signal may arrive before the tool has even started, with
        // the longest perhaps after it has finished. Each outcome is accepted below as long as the
        // archive is whole.
        for (int delayUs : {0, 500, 2000, 8000, 20000, 50000, 120000}) {
            SCOPED_TRACE("signal " + std::to_string(sig) + " after " + std::to_string(delayUs) + " us");
            ::utimensat(AT_FDCWD, archive.c_str(), nullptr, 0);  // every update has work to do
            setMtime(scratch / "work" / "921021.LNH", std::time(nullptr) + 100);
            // Started by hand and not through `runTool`, because the test needs the process number
            // to send the signal while the tool is still running.
            pid_t pid = ::fork();
            // The child silences both outputs and becomes pkzip. If that fails, `_exit` leaves
            // without running the test program's own cleanup, and 127 fails the check for status
            // 0.
            if (pid == 0) {
                int null = ::open("/dev/null", O_RDWR);
                ::dup2(null, 1);
                ::dup2(null, 2);
                ::execl(pkzip.c_str(), pkzip.c_str(), "-u", "arch/SAVED.ZIP", "work\\921021.LNH", nullptr);
                ::_exit(127);
            }
            ::usleep(static_cast<useconds_t>(delayUs));
            ::kill(pid, sig);
            // Until `waitpid` collects the child its number stays taken, so a signal sent after
            // the tool has ended cannot reach another process.
            int status = 0;
            ::waitpid(pid, &status, 0);
            std::string now = readFile(archive);
            // The tool finished before the signal reached it, so this counts as an ordinary
            // successful update. If it was killed and the bytes equal `old`, there is nothing more
            // to check.
            if (WIFEXITED(status)) {
                EXPECT_EQ(WEXITSTATUS(status), 0);
                expectSound(archive);
                writeFile(archive, old);  // the next round starts from the old archive again
            } else if (now != old) {
                // The signal came after the new archive had taken the old one's
                // place, so the tool died with the update done: it must be whole.
                expectSound(archive);
                EXPECT_EQ(memberText(archive, "921021.LNH"), readFile(scratch / "work" / "921021.LNH"));
                writeFile(archive, old);
            }
            // Whatever is left beside the archive once its own name is taken out.
            std::set<std::string> left = namesIn(scratch / "arch");
            left.erase("SAVED.ZIP");
            if (sig == SIGTERM) {
                EXPECT_TRUE(left.empty());
            }
            // Only a SIGKILL round should still have names here. They must carry the temporary
            // prefix, and they are removed so that the next round does not count them as its own.
            for (const std::string& name : left) {
                EXPECT_EQ(name.rfind(".pkzip-", 0), 0u) << name;
                fsys::remove(scratch / "arch" / name);
            }
        }
    }
}

// -b on another file system: the new archive is copied beside the old one and renamed.
TEST_F(Pack, BuildDirectoryOnAnotherFileSystem) {
    // A rename cannot cross file systems, so the test means something only if the device numbers
    // differ. Otherwise it is skipped and not passed.
    struct stat shm {}, here {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(scratch.path().c_str(), &here) != 0 || shm.st_dev == here.st_dev ||
        ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system at /dev/shm";
    // Borrows the scratch directory's own name to keep this one apart from others in /dev/shm.
    fsys::path elsewhere = fsys::path("/dev/shm") / scratch.path().filename();
    fsys::create_directories(elsewhere);
    writeFile(scratch / "work" / "921015.LNH", "messages\r\n");
    RunResult r = runTool("pkzip", {"arch/SAVED.ZIP", "work\\*.LNH", "-b" + elsewhere.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    expectSound(archive);
    // The copy on the other file system must be removed once the archive is in place, and no
    // temporary file may stay beside the archive either.
    EXPECT_TRUE(namesIn(elsewhere).empty());
    EXPECT_EQ(namesIn(scratch / "arch"), std::set<std::string>{"SAVED.ZIP"});
    // This directory lies outside `scratch`, so the test has to remove it itself.
    fsys::remove_all(elsewhere);
}

TEST_F(Pack, UsageWithoutArgumentsOrWithoutFiles) {
    // No arguments, an archive without files to pack, and an unknown option. The first list spells
    // out its type so that the loop can deduce the others.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"arch/SAVED.ZIP"}, {"-x", "a.zip", "b"}}) {
        RunResult r = runTool("pkzip", args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out.rfind("usage: pkzip [options] zipfile filespec...", 0), 0u) << r.out;
    }
    // The line that named an archive but no files must not have created an empty one.
    EXPECT_FALSE(fsys::exists(archive));
}


// ---- updates at once ----

// A pkzip running beside the test, with its standard input and output through
// pipes. Started held at a barrier, so that several start at the same moment.
class Started {
public:
    explicit Started(std::vector<std::string> args) {
        const std::string pkzip = (testsupport::toolsDir() / "pkzip").string();
        args.insert(args.begin(), pkzip);
        int in[2], out[2], gate[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(gate, O_CLOEXEC) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            char c;
            ::close(gate[1]);
            while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {}
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(gate[0]);
        input_ = in[1];
        output_ = out[0];
        gate_ = gate[1];
        ::fcntl(output_, F_SETFL, O_NONBLOCK);
    }
    ~Started() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {input_, output_, gate_})
            if (fd >= 0) ::close(fd);
    }

    void go() { closeFd(gate_); }
    void type(const std::string& text) {
        ASSERT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // What it wrote on both streams so far.
    const std::string& said() {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(output_, buf, sizeof buf)) > 0) said_.append(buf, static_cast<std::size_t>(n));
        return said_;
    }
    bool running() {
        if (pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
        return pid_ > 0;
    }
    // Waits until it says `text` (at most 30 s); false if it never does.
    bool waitToSay(const std::string& text) {
        for (int i = 0; i < 3000 && said().find(text) == std::string::npos; ++i) ::usleep(10000);
        return said_.find(text) != std::string::npos;
    }
    // Closes its input, waits for its end; its exit status (-1 for a signal).
    int finish() {
        closeFd(input_);
        go();
        if (pid_ > 0) ::waitpid(pid_, &status_, 0);
        pid_ = -1;
        int flags = ::fcntl(output_, F_GETFL);
        ::fcntl(output_, F_SETFL, flags & ~O_NONBLOCK);
        said();
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
        pid_ = -1;
    }

private:
    static void closeFd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    pid_t pid_ = -1;
    int input_ = -1, output_ = -1, gate_ = -1;
    int status_ = 0;
    std::string said_;
};

// Two updates started at the same moment, twenty times: each waits for the
// other's rename and builds on that archive, so both members are in it every
// time. The first round makes the archive (the lock is then the directory's);
// every other round one of the two builds in another directory.
TEST_F(Pack, TwoUpdatesStartedTogetherBothLandEveryTime) {
    std::set<std::string> expected;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string a = "A" + std::to_string(round) + ".LNH", b = "B" + std::to_string(round) + ".LNH";
        writeFile(scratch / "work" / a, noise(1 << 20));
        writeFile(scratch / "work" / b, noise(1 << 20));
        std::vector<std::string> second = {"-u", "arch/SAVED.ZIP", "work\\" + b};
        if (round % 2) second.push_back("-bbuild");
        Started p({"-u", "arch/SAVED.ZIP", "work\\" + a}), q(second);
        p.go();
        q.go();
        EXPECT_EQ(p.finish(), 0) << p.said();
        EXPECT_EQ(q.finish(), 0) << q.said();
        expected.insert({a, b});
        ASSERT_EQ(members(archive), expected);
    }
    expectSound(archive);
    EXPECT_EQ(namesIn(scratch / "arch"), std::set<std::string>{"SAVED.ZIP"});
    EXPECT_TRUE(namesIn(scratch / "build").empty());
}

// An update that waits more than a second says so, once, and then adds its
// member to what the first one wrote (here while the first asks for a comment).
TEST_F(Pack, ASecondUpdateWaitsForTheFirstAndSaysSo) {
    writeFile(scratch / "work" / "921015.LNH", "first\r\n");
    writeFile(scratch / "work" / "921016.LNH", "second\r\n");
    writeFile(scratch / "work" / "921017.LNH", "third\r\n");
    ASSERT_EQ(runTool("pkzip", {"arch/SAVED.ZIP", "work\\921015.LNH"}).status, 0);
    Started first({"-u", "-z", "arch/SAVED.ZIP", "work\\921016.LNH"});
    first.go();
    ASSERT_TRUE(first.waitToSay("Archive comment")) << first.said();
    Started second({"-u", "arch/SAVED.ZIP", "work\\921017.LNH"});
    second.go();
    const std::string waiting = "pkzip: waiting for another pkzip to finish its update of 'arch/SAVED.ZIP'\n";
    ASSERT_TRUE(second.waitToSay(waiting)) << second.said();
    ::usleep(300000);
    EXPECT_TRUE(second.running());
    first.type("Both at once\n");
    EXPECT_EQ(first.finish(), 0) << first.said();
    EXPECT_EQ(second.finish(), 0) << second.said();
    const std::string& said = second.said();
    EXPECT_EQ(said.find(waiting), said.rfind(waiting)) << said;
    EXPECT_EQ(first.said().find("waiting"), std::string::npos) << first.said();
    EXPECT_EQ(members(archive), (std::set<std::string>{"921015.LNH", "921016.LNH", "921017.LNH"}));
    EXPECT_NE(run({"unzip", "-z", archive.string()}).out.find("Both at once"), std::string::npos);
    expectSound(archive);
}

// A SIGKILL leaves an update's temporary file. The next update of that archive
// (holding its lock, so that no living update owns one) removes it, beside the
// archive and in the build directory it is given; a killed update of another archive in
// the same directory keeps its file until that archive's next update.
TEST_F(Pack, TheNextUpdateRemovesWhatAKilledOneLeft) {
    const fsys::path other = scratch / "arch" / "OTHER.ZIP";
    writeFile(scratch / "work" / "921015.LNH", "messages\r\n");
    writeFile(scratch / "work" / "BIG.LNH", noise(24 << 20));
    ASSERT_EQ(runTool("pkzip", {"arch/SAVED.ZIP", "work\\921015.LNH"}).status, 0);
    ASSERT_EQ(runTool("pkzip", {"arch/OTHER.ZIP", "work\\921015.LNH"}).status, 0);
    const std::string saved = readFile(archive), otherBefore = readFile(other);

    // Kills an addition of the big file while its temporary file is in `dir`;
    // the name of the file left.
    auto killWhileBuilding = [&](std::vector<std::string> args, const fsys::path& dir) -> std::string {
        for (int attempt = 0; attempt < 20; ++attempt) {
            Started p(args);
            p.go();
            for (int i = 0; i < 100000 && p.running(); ++i) {
                std::set<std::string> names = namesIn(dir);
                auto tmp = std::find_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; });
                if (tmp == names.end()) {
                    ::usleep(100);
                    continue;
                }
                p.kill();
                if (fsys::exists(dir / *tmp)) return *tmp;
                break;
            }
            p.finish();  // done before it was seen: again
        }
        ADD_FAILURE() << "no update was killed while building in " << dir;
        return "";
    };
    const std::string leftSaved = killWhileBuilding({"arch/SAVED.ZIP", "work\\BIG.LNH", "-bbuild"}, scratch / "build");
    const std::string leftOther = killWhileBuilding({"arch/OTHER.ZIP", "work\\BIG.LNH"}, scratch / "arch");
    EXPECT_EQ(leftSaved.rfind(".pkzip-", 0), 0u) << leftSaved;
    EXPECT_EQ(leftOther.rfind(".pkzip-", 0), 0u) << leftOther;
    EXPECT_EQ(readFile(archive), saved);
    EXPECT_EQ(readFile(other), otherBefore);

    writeFile(scratch / "work" / "921016.LNH", "more\r\n");
    RunResult r = runTool("pkzip", {"-u", "arch/SAVED.ZIP", "work\\921016.LNH", "-bbuild"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(namesIn(scratch / "build").empty());
    EXPECT_EQ(namesIn(scratch / "arch"), (std::set<std::string>{"SAVED.ZIP", "OTHER.ZIP", leftOther}));
    EXPECT_EQ(members(archive), (std::set<std::string>{"921015.LNH", "921016.LNH"}));

    // An update with nothing to do holds the lock all the same.
    r = runTool("pkzip", {"-u", "arch/OTHER.ZIP", "work\\921015.LNH"});
    EXPECT_NE(r.out.find("Nothing to update"), std::string::npos) << r.out;
    EXPECT_EQ(namesIn(scratch / "arch"), (std::set<std::string>{"SAVED.ZIP", "OTHER.ZIP"}));
    expectSound(other);
}

}  // namespace
