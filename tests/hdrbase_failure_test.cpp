// hdrbase when things go wrong: an inquiry append on a full disk or beside
// another, a database held by another run, a journal that cannot be opened, a
// commit that fails, a database of another layout, and an import killed at
// any moment.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "hdrbase/database.h"
#include "hdrbase_fixture.h"
#include "support/process.h"

namespace {

using namespace hdrtest;
using testsupport::readFile;
using testsupport::RunOptions;
using testsupport::writeFile;

class FailureTest : public HdrbaseTest {
protected:
    void SetUp() override {
        if (!fsys::exists(hdrbaseProgram())) GTEST_SKIP() << "hdrbase is not built";
    }

    static fsys::path hdrbaseProgram() { return testsupport::toolsDir() / "hdrbase"; }

    // `n` header records of file Knnnnn.TXT, each its own message number.
    std::string manyRecords(int n, int firstNumber = 1) {
        const std::string base = recordsOf(harvstRecords("921015.LNH", dosText(olxMessage(
            "Lantern Hill BBS", "10-14-92 21:07", "1201", "Marta Quayle", "All", "Seed swap this Saturday",
            "Gardeners' Corner", "Bring seed.")), 1))[0];
        std::string text;
        for (int i = 0; i < n; ++i) {
            std::string r = base;
            const int number = firstNumber + i;
            std::string file = "K" + std::to_string(10000 + number / 10000) + ".TXT";
            file.resize(12, ' ');
            std::string num = std::to_string(number % 10000);
            num.resize(5, ' ');
            r.replace(0, 12, file);
            r.replace(53, 5, num);
            text += r + "\r\n";
        }
        return text;
    }

    void importRecords(int n) {
        writeFile(importPath(), manyRecords(n));
        ASSERT_EQ(hdrbase({"import"}).status, 0);
    }

    testsupport::RunResult child(std::vector<std::string> args, RunOptions options = RunOptions()) {
        args.insert(args.begin(), hdrbaseProgram().string());
        return testsupport::run(args, options.cwd(scratch.path()));
    }

    // Runs `body` with standard error on the slave side of a new pseudo-terminal,
    // or on /dev/null.
    static void withStandardError(bool terminal, const std::function<void()>& body) {
        int master = -1, slave = -1;
        if (terminal) {
            ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        } else {
            slave = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        }
        const int saved = ::dup(2);
        ::dup2(slave, 2);
        body();
        ::dup2(saved, 2);
        for (int fd : {saved, slave, master})
            if (fd >= 0) ::close(fd);
    }
};

// The file is either as it was or has every entry: never a part, whatever
// stops the writing, and no temporary file is left beside it.
TEST_F(FailureTest, AnInquiryAppendThatFailsLeavesTheFileAsItWas) {
    importRecords(3000);  // 3,000 entries of 21 bytes: 63,000 bytes to add
    const std::string old = "921015.LNH    12   \r\n921015.LNH    1201 ";
    const std::string where = settings.DBDATAPATH + "/INQUIRY.TXT";

    // The file's size limit ends the writing part-way, as a full disk does.
    writeFile(inquiryPath(), old);
    const auto limited = child({"inquiry", "--append", "*"}, RunOptions().fileSizeLimit(32 * 1024));
    EXPECT_EQ(limited.status, 2);
    EXPECT_EQ(limited.out, "");
    EXPECT_EQ(limited.err.rfind("hdrbase: cannot write the inquiry file " + where + ": ", 0), 0u) << limited.err;
    const std::string after = readFile(inquiryPath());
    EXPECT_TRUE(after == old) << after.size() << " bytes where there were " << old.size();
    EXPECT_EQ(testsupport::filesBelow(scratch / "dbdata").size(), 3u) << "import file, database, inquiry file";

    // The same append with room: every entry added, and the temporary file
    // of an append killed before (found under the lock) removed.
    writeFile(inquiryPath().string() + ".add~k1LLed", "K10000.TXT    1    \r\n");
    const auto room = child({"inquiry", "--append", "*"});
    EXPECT_EQ(room.status, 0) << room.err;
    EXPECT_EQ(readFile(inquiryPath()).size(), old.size() + 2 + 3000 * 21);
    EXPECT_EQ(testsupport::filesBelow(scratch / "dbdata").size(), 3u);

    // A file system that really fills: a small one of its own, in a mount
    // namespace of this test's own (where that may be made).
    const fsys::path full = scratch / "full";
    fsys::create_directories(full);
    settings.DBDATAPATH = full.string();
    writeSettings();
    const std::string script =
        "mount -t tmpfs -o size=4m tmpfs \"$1\" || exit 99\n"
        "cp dbdata/MSGHEAD.db \"$1\"/ && printf '%s' \"$2\" > \"$1\"/INQUIRY.TXT || exit 98\n"
        "head -c 8m /dev/zero > \"$1\"/filler 2>/dev/null; truncate -s -12k \"$1\"/filler\n"
        "\"$3\" inquiry --append '*'; echo \"status $?\" > after.status\n"
        "cp \"$1\"/INQUIRY.TXT after.txt; ls \"$1\" > after.listing\n";
    const auto fullRun = testsupport::run(
        {"unshare", "-m", "sh", "-c", script, "sh", full.string(), old, hdrbaseProgram().string()},
        RunOptions().cwd(scratch.path()));
    if (fullRun.status != 0) GTEST_SKIP() << "no file system of its own could be mounted: " << fullRun.err;
    EXPECT_EQ(readFile(scratch / "after.status"), "status 2\n");
    EXPECT_EQ(fullRun.err, "hdrbase: cannot write the inquiry file " + full.string() + "/INQUIRY.TXT: Disk full\n");
    const std::string afterFull = readFile(scratch / "after.txt");
    EXPECT_TRUE(afterFull == old) << afterFull.size() << " bytes where there were " << old.size();
    EXPECT_EQ(readFile(scratch / "after.listing"), "INQUIRY.TXT\nMSGHEAD.db\nfiller\n");
}

// Writers of the inquiry file at once go one after the other: appends each
// add their entries to what the one before left, and a replace starts the
// file afresh, whole, with the appends after it behind it.
TEST_F(FailureTest, InquiryWritersAtOnceGoOneAfterTheOther) {
    importRecords(40);
    writeFile(inquiryPath(), "");
    const auto entry = [](int number) {
        std::string e = "K10000.TXT    " + std::to_string(number);
        e.resize(19, ' ');
        return e;
    };
    const auto linesNow = [&] {
        std::vector<std::string> lines;
        for (const auto& line : recordsOf(readFile(inquiryPath())))
            if (!line.empty()) lines.push_back(line);
        return lines;
    };
    // Each run writes one entry, its number's; `replacing` says which replace.
    const auto atOnce = [&](int first, int count, const std::function<bool(int)>& replacing) {
        std::vector<std::thread> runs;
        std::vector<testsupport::RunResult> results(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            runs.emplace_back([&, i] {
                std::vector<std::string> args{"inquiry", "number:" + std::to_string(first + i)};
                if (!replacing(i)) args.insert(args.begin() + 1, "--append");
                results[static_cast<std::size_t>(i)] = child(args);
            });
        for (auto& t : runs) t.join();
        for (const auto& r : results) EXPECT_EQ(r.status, 0) << r.err;
    };

    std::multiset<std::string> expected;
    for (int round = 0; round < 3; ++round) {
        atOnce(1 + round * 8, 8, [](int) { return false; });
        for (int i = 0; i < 8; ++i) expected.insert(entry(1 + round * 8 + i));
    }
    const auto appended = linesNow();
    EXPECT_EQ(std::multiset<std::string>(appended.begin(), appended.end()), expected);

    atOnce(30, 8, [](int i) { return i % 2 == 0; });  // 30, 32, 34, 36 replace; 31, 33, 35, 37 append
    const auto mixed = linesNow();
    ASSERT_FALSE(mixed.empty());
    EXPECT_TRUE(std::set<std::string>({entry(30), entry(32), entry(34), entry(36)}).count(mixed[0])) << mixed[0];
    std::set<std::string> after(mixed.begin() + 1, mixed.end());
    EXPECT_EQ(after.size(), mixed.size() - 1) << "no entry twice";
    for (const auto& e : after)
        EXPECT_TRUE(std::set<std::string>({entry(31), entry(33), entry(35), entry(37)}).count(e)) << e;
    EXPECT_EQ(testsupport::filesBelow(scratch / "dbdata").size(), 3u) << "import file, database, inquiry file";
}

TEST_F(FailureTest, MessagesSayWhatHappened) {
    importRecords(3);
    const std::string db = databasePath().string();
    const std::string database = readFile(databasePath());
    const auto restore = [&] {
        fsys::remove_all(db + "-journal");
        writeFile(databasePath(), database);
    };
    const auto timeout = hdrbase::busyTimeout;

    {
        SCOPED_TRACE("another run holds the database longer than the wait");
        SQLite::Database other(db, SQLite::OPEN_READWRITE);
        const auto busy = [](const char* time) {
            return "the database is busy: another run has held it for " + std::string(time) +
                   ", as long as hdrbase waits; try again when that run is done";
        };
        const std::string waiting = "hdrbase: waiting for another run of hdrbase (or another program) to let go of the "
                                    "database " + db + " (at most 1200 ms)\n";
        hdrbase::busyTimeout = std::chrono::milliseconds(1200);
        other.exec("BEGIN EXCLUSIVE");  // no reading either
        withStandardError(true, [&] {
            const Outcome r = hdrbase({"search", "seed"});
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, waiting + "hdrbase: cannot use the database " + db + ": " + busy("1200 ms") + "\n")
                << "a line after a second when standard error is a terminal";
        });
        other.exec("ROLLBACK");
        other.exec("BEGIN IMMEDIATE");  // reading, but no other writer
        hdrbase::busyTimeout = std::chrono::milliseconds(200);
        withStandardError(false, [&] {
            const Outcome r = hdrbase({"import"});
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, "hdrbase: cannot store records in the database " + db + ": " + busy("200 ms") +
                                 "; nothing was stored\n");
        });
        other.exec("ROLLBACK");
        hdrbase::busyTimeout = timeout;
    }
    {
        SCOPED_TRACE("a journal that cannot be opened");
        fsys::create_directory(db + "-journal");
        const Outcome r = hdrbase({"search", "seed"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "hdrbase: cannot use the database " + db + ": its journal " + db +
                             "-journal cannot be opened: Is a directory\n");
        EXPECT_EQ(readFile(databasePath()), database);
        restore();
    }
    {
        SCOPED_TRACE("a commit that fails");
        // 2,000 records fit the page cache: the database grows only when they
        // are committed, and the file size limit stops it there.
        writeFile(importPath(), manyRecords(2000, 100));
        const auto size = static_cast<rlim_t>(fsys::file_size(databasePath()));
        const auto r = child({"import"}, RunOptions().fileSizeLimit(size));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "hdrbase: cannot store the records of " + settings.DBDATAPATH +
                             "/A4-in.txt: disk I/O error; nothing was stored\n");
        EXPECT_EQ(hdrbase({"search", "--count", "*"}).out, "3\n");
        restore();
    }
    {
        SCOPED_TRACE("hdrbase's mark on tables of another layout");
        fsys::remove(databasePath());
        const auto made = testsupport::run(
            {"sqlite3", db,
             "PRAGMA application_id = " + std::to_string(0x48445242) +
                 "; PRAGMA user_version = 1; CREATE TABLE header(id INTEGER PRIMARY KEY, text TEXT);"});
        ASSERT_EQ(made.status, 0) << made.err;
        const std::string foreign = readFile(databasePath());
        for (const auto& command : {std::vector<std::string>{"search", "seed"}, std::vector<std::string>{"import"}}) {
            const Outcome r = hdrbase(command);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err.rfind("hdrbase: cannot use the database " + db +
                                      ": it bears the mark of hdrbase's databases (format 1), but its tables are "
                                      "not the ones hdrbase makes; it was left as it is\n",
                                  0),
                      0u)
                << r.err;
        }
        EXPECT_EQ(readFile(databasePath()), foreign);
        restore();
    }
}

// SIGKILL at moments spread over a large import: the database passes both
// integrity checks and holds the old records, or the old and all the new.
TEST_F(FailureTest, AKilledImportLeavesTheOldRecordsOrTheOldAndTheNew) {
    importRecords(3);
    const std::string old = readFile(databasePath());
    constexpr int kNew = 60000;
    writeFile(importPath(), manyRecords(kNew, 10));

    const auto start = [&] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string program = hdrbaseProgram().string();
            ::execl(program.c_str(), program.c_str(), "import", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    };
    const auto stored = [&] {
        SQLite::Database check(databasePath().string(), SQLite::OPEN_READWRITE);  // a hot journal rolls back
        EXPECT_EQ(check.execAndGet("PRAGMA integrity_check").getString(), "ok");
        check.exec("INSERT INTO header_text(header_text, rank) VALUES('integrity-check', 0)");
        return check.execAndGet("SELECT count(*) FROM header").getInt64();
    };

    // Once whole, to know how long it takes.
    const auto began = std::chrono::steady_clock::now();
    int status = 0;
    ::waitpid(start(), &status, 0);
    const auto whole = std::chrono::steady_clock::now() - began;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(stored(), 3 + kNew);

    int killedHalfWay = 0;
    for (int tenth : {1, 3, 5, 7, 8, 9}) {
        SCOPED_TRACE(testing::Message() << "killed after " << tenth << " tenths of an import");
        fsys::remove(databasePath().string() + "-journal");
        writeFile(databasePath(), old);
        const pid_t pid = start();
        std::this_thread::sleep_for(whole * tenth / 10);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        const auto n = stored();
        EXPECT_TRUE(n == 3 || n == 3 + kNew) << n << " records";
        if (WIFSIGNALED(status) && n == 3) ++killedHalfWay;
        EXPECT_EQ(hdrbase({"search", "--count", "*"}).out, std::to_string(n) + "\n");
    }
    EXPECT_GT(killedHalfWay, 0) << "no kill came while the import was under way";
}

}  // namespace
