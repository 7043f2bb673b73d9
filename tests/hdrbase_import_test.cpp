// Imports: the converter's records of both layouts with every entry in its
// place, a second import that adds nothing, refused lines, a failure half-way,
// and the archive's members read in memory into the very records of the converter.
#include <gtest/gtest.h>

#include "dostools_archive_support.h"
#include "hdrbase/database.h"
#include "hdrbase/import.h"
#include "hdrbase/record.h"
#include "hdrbase_fixture.h"
#include "support/process.h"
#include "support/scoped_env.h"

namespace {

using namespace hdrtest;
using testsupport::readFile;
using testsupport::writeFile;

const std::vector<std::string> kOlx = join({
    olxMessage("Lantern Hill BBS", "10-14-92 21:07", "1201", "Marta Quayle", "All", "Seed swap this Saturday",
               "Gardeners' Corner", "Bring seed."),
    olxMessage("A board with a name far longer than the entry", "10-15-92 07:55", "12", "Ina Farrow", "All",
               "Frost dates for the hill", "Gardeners' Corner", "Cover the lettuce."),
});
const std::vector<std::string> kBw = join({
    bwMessage("CEDAR HOLLOW - RADIO", "217", "11-02-92", "19:45", "Pavel Ostrow", "All", "Antenna for the attic",
              "A dipole."),
    bwMessage("CEDAR HOLLOW - BOOKS", "58", "11-03-92", "08:02", "Hollis Brand", "All", "Book circle", "Sea."),
});

class ImportTest : public HdrbaseTest {
protected:
    // Every stored record, as the search gives them back for scripts.
    std::string stored() {
        const Outcome r = hdrbase({"search", "--output=records", "--sort=file", "*"});
        return r.out;
    }
    // `text` as the import file, imported: a run that refuses something.
    Outcome importRefusing(const std::string& text) {
        writeFile(importPath(), text);
        const Outcome r = hdrbase({"import"});
        EXPECT_EQ(r.status, 1) << "something was refused";
        return r;
    }
};

TEST_F(ImportTest, RecordsOfBothLayoutsLandWithEveryEntryInItsColumns) {
    const std::string records = harvstRecords("921015.LNH", dosText(kOlx), 1) + harvstRecords("921102.CDR", dosText(kBw), 2);
    writeFile(importPath(), records);
    const Outcome r = hdrbase({"import"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4 records added, 0 already present, 0 refused.\n");
    EXPECT_EQ(stored(), records) << "exported exactly as imported";

    // Each entry by its field, from the columns of either layout.
    const struct {
        const char* query;
        const char* number;
    } fields[] = {
        {"file:921015.LNH bbs:\"lantern hill bbs\" date:1992-10-14 from:marta to:all subject:\"seed swap\" "
         "flags:0 area:\"gardeners corner\"",
         "1201 "},
        {"bbs:\"a board with a name far\" NOT bbs:longer number:12", "12   "},  // cut to 25 characters
        {"file:921102.CDR bbs:NA date:1992-11-02 from:pavel to:all subject:antenna flags:NA area:radio", "217  "},
        {"date:1992-11-03 area:\"cedar hollow books\"", "58   "},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.query);
        const Outcome s = hdrbase({"search", "--output=records", f.query});
        ASSERT_EQ(s.status, 0) << s.err;
        ASSERT_EQ(s.out.size(), 166u);
        EXPECT_EQ(s.out.substr(53, 5), f.number);
    }
    // The table shows the entries as text, the date as a date.
    const Outcome t = hdrbase({"search", "area:radio"});
    EXPECT_EQ(t.out,
              "File        Number  Date        From          Subject                Area\n"
              "921102.CDR     217  1992-11-02  Pavel Ostrow  Antenna for the attic  CEDAR HOLLOW - RADIO\n");
}

TEST_F(ImportTest, ImportingAgainAddsOnlyWhatIsNew) {
    const std::string first = harvstRecords("921015.LNH", dosText(kOlx), 1);
    writeFile(importPath(), first);
    EXPECT_EQ(hdrbase({"import"}).out, "2 records added, 0 already present, 0 refused.\n");
    EXPECT_EQ(hdrbase({"import"}).out, "0 records added, 2 already present, 0 refused.\n");
    // The file grew, and its last line lost its line end.
    std::string grown = first + harvstRecords("921102.CDR", dosText(kBw), 2);
    grown.resize(grown.size() - 2);
    writeFile(importPath(), grown);
    const Outcome r = hdrbase({"import", importPath().string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "2 records added, 2 already present, 0 refused.\n");
    EXPECT_EQ(hdrbase({"search", "--count", "*"}).out, "4\n");
}

// A database that an earlier hdrbase made, its tables written out as that
// program wrote them: this one reads it, adds to it and finds in it.
TEST_F(ImportTest, ADatabaseOfTheFirstFormatKeepsWorking) {
    const char* formatOne = R"(
CREATE TABLE header (
    id INTEGER PRIMARY KEY,
    record BLOB NOT NULL,
    digest INTEGER NOT NULL,
    num INTEGER,
    day INTEGER
);
CREATE INDEX header_key ON header(substr(record, 1, 12), digest);
CREATE INDEX header_day ON header(day);

CREATE VIRTUAL TABLE header_text USING fts5(
    file, bbs, date, sender, recipient, subject, flags, area,
    content='', columnsize=0, tokenize='unicode61 remove_diacritics 2'
);
PRAGMA application_id = 1212437058;
PRAGMA user_version = 1;
)";
    ASSERT_EQ(testsupport::run({"sqlite3", databasePath().string(), formatOne}).status, 0);
    const auto schema = [&] { return testsupport::run({"sqlite3", databasePath().string(), ".schema"}).out; };
    const std::string before = schema();
    writeFile(importPath(), harvstRecords("921015.LNH", dosText(kOlx), 1) + harvstRecords("921102.CDR", dosText(kBw), 2));
    const Outcome r = hdrbase({"import"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4 records added, 0 already present, 0 refused.\n");
    EXPECT_EQ(hdrbase({"search", "--count", "from:marta date:1992-10-14 number:1201"}).out, "1\n");
    EXPECT_EQ(hdrbase({"search", "--count", "area:radio OR subject:frost"}).out, "2\n");
    // Upgraded in place: the tables of the text added, the records' as they were.
    const std::string upgraded = schema();
    EXPECT_TRUE(upgraded.starts_with(before)) << upgraded;
    EXPECT_NE(upgraded.find("CREATE VIRTUAL TABLE body_text"), std::string::npos) << upgraded;
    EXPECT_NE(upgraded.find("CREATE VIRTUAL TABLE body_text_3"), std::string::npos) << upgraded;
    EXPECT_EQ(testsupport::run({"sqlite3", databasePath().string(), "PRAGMA user_version"}).out, "3\n");
    // A new database gets the very same tables.
    fsys::remove(databasePath());
    ASSERT_EQ(hdrbase({"import"}).status, 0);
    EXPECT_EQ(schema(), upgraded);
}

TEST_F(ImportTest, LinesThatAreNoRecordsAreRefusedByNumberAndTheRestImported) {
    const auto good = recordsOf(harvstRecords("921015.LNH", dosText(kOlx), 1));
    ASSERT_EQ(good.size(), 2u);
    std::string lastNotBlank = good[0];
    lastNotBlank.back() = 'X';
    const std::string noName = std::string(12, ' ') + good[0].substr(12);
    std::string text = good[0] + "\r\n";
    text += "too short\r\n";                                // line 2
    text += good[1] + "\n" + good[1] + "\r\n";              // line 3: a line feed alone ends no line
    text += lastNotBlank + "\r\n";                          // line 4
    text += noName + "\r\n";                                // line 5
    text += "\r\n";                                         // line 6
    text += good[1] + "\r\n";                               // line 7
    const Outcome r = importRefusing(text);
    EXPECT_EQ(r.out, "2 records added, 0 already present, 5 refused.\n");
    const std::string file = settings.DBDATAPATH + "/A4-in.txt";
    EXPECT_EQ(r.err,
              "hdrbase: " + file + " line 2: not a header record: 9 characters where a header record has 164\n"
              "hdrbase: " + file + " line 3: not a header record: 329 characters where a header record has 164 "
              "(a line feed alone does not end a line: records end with carriage return and line feed)\n"
              "hdrbase: " + file + " line 4: not a header record: column 164 is not a blank\n"
              "hdrbase: " + file + " line 5: not a header record: no unique file name in columns 1 to 12\n"
              "hdrbase: " + file + " line 6: not a header record: 0 characters where a header record has 164\n");
    EXPECT_EQ(stored(), good[0] + "\r\n" + good[1] + "\r\n");
}

// A record whose unique file name postrak could not fetch is refused: "-o"
// would reach pkunzip as its option, a blank would split the unzip line, and a
// line feed would split the inquiry line that the database writes for it. The
// message shows its control characters in caret form.
TEST_F(ImportTest, RecordsWhoseNameCannotBeFetchedAreRefused) {
    const auto good = recordsOf(harvstRecords("921015.LNH", dosText(kOlx), 1));
    ASSERT_EQ(good.size(), 2u);
    auto named = [&](std::string name) {
        name.resize(12, ' ');
        return name + good[0].substr(12);
    };
    const Outcome r = importRefusing(named("-o") + "\r\n" + named("A B.LNH") + "\r\n" + named("AB\nC.TXT") + "\r\n" +
                                     named("\x1b[2J.TXT") + "\r\n" + named("SUB\\X.Y") + "\r\n" + good[1] + "\r\n");
    EXPECT_EQ(r.out, "1 records added, 0 already present, 5 refused.\n");
    const std::string file = settings.DBDATAPATH + "/A4-in.txt";
    EXPECT_EQ(r.err,
              "hdrbase: " + file + " line 1: refused: its unique file name -o begins with -, which pkunzip would "
              "take for an option\n"
              "hdrbase: " + file + " line 2: refused: its unique file name A B.LNH holds a blank, at which the "
              "unzip batch's line would split it\n"
              "hdrbase: " + file + " line 3: refused: its unique file name AB^JC.TXT holds a control character\n"
              "hdrbase: " + file + " line 4: refused: its unique file name ^[[2J.TXT holds a control character\n"
              "hdrbase: " + file + " line 5: refused: its unique file name SUB\\X.Y holds a directory or a drive\n");
    EXPECT_EQ(stored(), good[1] + "\r\n");
}

// A database filled before imports refused such names may hold one: its
// inquiry line would be split by the line feed in it, so inquiry passes it over.
TEST_F(ImportTest, InquiryPassesOverAStoredNameThatCannotBeFetched) {
    const auto good = recordsOf(harvstRecords("921015.LNH", dosText(kOlx), 1));
    ASSERT_EQ(good.size(), 2u);
    std::string split = "AB\nC.TXT    " + good[0].substr(12);
    {
        hdrbase::Database db(databasePath().string(), true);
        hdrbase::Database::Import tx(db);
        tx.add(split);
        tx.add(good[1]);
        tx.commit();
    }
    const Outcome r = hdrbase({"inquiry", "*"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "hdrbase: passed over the record of message 1201: its unique file name AB^JC.TXT holds a "
                     "control character\n");
    EXPECT_EQ(readFile(inquiryPath()), "921015.LNH    12   \r\n");
}

TEST_F(ImportTest, AFailureHalfWayLeavesTheDatabaseAsItWas) {
    const auto first = recordsOf(harvstRecords("921015.LNH", dosText(kOlx), 1));
    const auto second = recordsOf(harvstRecords("921102.CDR", dosText(kBw), 2));
    writeFile(importPath(), first[0] + "\r\n");
    ASSERT_EQ(hdrbase({"import"}).status, 0);
    const std::string before = readFile(databasePath());

    // A device that fails after three lines: two new records and one already there.
    hdrbase::Database db(databasePath().string(), false);
    struct Failing final : screenlib::LineSource {
        std::vector<std::string> lines;
        std::size_t next = 0;
        bool atEnd() override { return false; }
        std::string_view nextLine() override {
            if (next == lines.size()) throw screenlib::HostError{screenlib::err::DeviceIOError};
            return lines[next++];
        }
    } failing;
    failing.lines = {second[0], first[0], second[1]};
    std::ostringstream err;
    try {
        hdrbase::importLines(db, failing, "the test device", err);
        ADD_FAILURE() << "the import went through";
    } catch (const hdrbase::Failure& f) {
        EXPECT_EQ(f.what_failed(), "cannot read the test device at line 4");
        EXPECT_EQ(std::string(f.what()), "Device I/O error; nothing was imported");
    }
    EXPECT_EQ(db.size(), 1);
    EXPECT_EQ(readFile(databasePath()), before);
    EXPECT_EQ(stored(), first[0] + "\r\n");
}

// harvst runs with the real interpreter and archiver file their messages in
// the archive; the archive's import gives exactly the records they wrote.
class ArchiveImportTest : public ImportTest {
protected:
    ArchiveImportTest() {
        std::filesystem::create_directories(scratch / "cdrive");
        settings.ZIPPATH = (scratch / "archive").string() + "/";
    }
    void SetUp() override {
        for (const char* tool : {"batchsh", "pkzip"})
            if (!std::filesystem::exists(testsupport::toolsDir() / tool)) GTEST_SKIP() << tool << " is not built";
    }

    // One whole harvst run that files `saved` as `name` and packs it; its import file.
    std::string harvstRun(const std::string& name, const std::string& saved, int reader) {
        settings.READER = static_cast<float>(reader);
        writeSettings();
        writeFile(scratch / "reader" / "SAVED.TXT", saved);
        screenlib::ScriptedBackend k;
        screenlib::Machine mm{k};
        converter::Harvst h{mm};
        k.type(name).enter().type("Y");
        k.child("\r");  // the archive comment
        k.child(" ");   // the batch's pause
        k.type("k").type("k");
        EXPECT_TRUE(testsupport::runsToEnd([&] { h.run(); }));
        return readFile(importPath());
    }

    testsupport::ScopedEnv comspec{"COMSPEC", (testsupport::toolsDir() / "batchsh").string()};
    testsupport::ScopedEnv drive{"DOS_DRIVE_C", (scratch / "cdrive").string()};
};

TEST_F(ArchiveImportTest, TheArchiveGivesTheRecordsHarvstWrote) {
    // Lines that the file layer reads in its own way: a carriage return alone
    // ends a line, a line feed alone does not, character 0 is dropped; and a
    // last marker line that is never examined.
    std::vector<std::string> odd = kOlx;
    odd[2].insert(10, std::string(1, '\0'));
    odd[4] += "\rTo the rest";
    odd[12] += "\nstill line 5";
    const std::string olxSaved = dosText(odd) + " BBS: Never examined";
    const std::string expected = harvstRun("921015.LNH", olxSaved, 1) + harvstRun("921102.CDR", dosText(kBw), 2);
    ASSERT_EQ(recordsOf(expected).size(), 4u);

    std::filesystem::remove(importPath());
    const Outcome r = hdrbase({"import", "--archive"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "no progress line when standard error is not a terminal";
    EXPECT_EQ(r.out, "4 records added, 0 already present, 0 refused; 2 members indexed, 0 passed over, 0 gone.\n");
    // Sorted by file then number, as the import files were.
    EXPECT_EQ(hdrbase({"search", "--output=records", "--sort=file", "*"}).out, expected);
    EXPECT_FALSE(std::filesystem::exists(importPath())) << "nothing unpacked or written beside the database";
    EXPECT_EQ(hdrbase({"import", "--archive"}).out,
              "0 records added, 0 already present, 0 refused; 0 members indexed, 2 passed over, 0 gone.\n");
}

TEST_F(ArchiveImportTest, AFileOfBothLayoutsGivesTheBlocksOfBoth) {
    const auto mixed = join({kOlx, kBw});
    harvstRun("MIXED.TXT", dosText(mixed), 1);
    const std::string expected = harvstRecords("MIXED.TXT", dosText(kOlx), 1) + harvstRecords("MIXED.TXT", dosText(kBw), 2);
    const Outcome r = hdrbase({"import", "--archive"});
    EXPECT_EQ(r.out, "4 records added, 0 already present, 0 refused; 1 member indexed, 0 passed over, 0 gone.\n");
    EXPECT_EQ(hdrbase({"search", "--output=records", "--sort=file", "*"}).out.size(), expected.size());
    for (const auto& rec : recordsOf(expected)) {
        SCOPED_TRACE(rec);
        const Outcome s = hdrbase({"search", "--output=records", "number:" + rec.substr(53, 5)});
        EXPECT_EQ(s.out, rec + "\r\n");
    }
}

TEST_F(ArchiveImportTest, MembersThatGiveNoRecordAreReportedAndTheRestImported) {
    harvstRun("921102.CDR", dosText(kBw), 2);
    // A member cut off inside a header block keeps the records before it, as
    // harvst did; a member whose name cannot be a unique file name is passed over.
    fsys::create_directories(scratch / "stage");
    writeFile(scratch / "stage" / "CUT.TXT", dosText(join({kOlx, {" BBS: Cut off", "Date: 10-16-92"}})));
    writeFile(scratch / "stage" / "MUCH-TOO-LONG.TXT", dosText(kOlx));
    const auto zip = testsupport::run({"zip", "-q", "-j", (scratch / "archive" / "MSGS.ZIP").string(),
                                       (scratch / "stage" / "CUT.TXT").string(),
                                       (scratch / "stage" / "MUCH-TOO-LONG.TXT").string()});
    ASSERT_EQ(zip.status, 0) << zip.err;
    const Outcome r = hdrbase({"import", "--archive"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "4 records added, 0 already present, 2 refused; 2 members indexed, 0 passed over, 0 gone.\n");
    const std::string archive = settings.ZIPPATH + settings.ZIPNAME;
    EXPECT_NE(r.err.find("hdrbase: member CUT.TXT of " + archive +
                         ": the file ends inside a header block; that block gives no record\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("hdrbase: member MUCH-TOO-LONG.TXT of " + archive +
                         ": passed over: its name is no unique file name of 12 characters at most\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(hdrbase({"search", "--count", "file:cut.txt"}).out, "2\n");
}

// Members whose stored names give no name that postrak can fetch are passed
// over and reported, their control characters in caret form; of two members of
// one name but for case, the one that pkunzip delivers (the last: each one it
// unpacks replaces the one before) is indexed, and the other reported.
TEST_F(ArchiveImportTest, OnlyMembersThatPkunzipDeliversByTheirNameAreIndexed) {
    auto message = [](const std::string& number) {
        return dosText(olxMessage("Lantern Hill BBS", "10-14-92 21:07", number, "Marta Quayle", "All", "Seeds",
                                  "Gardeners' Corner", "Bring seed."));
    };
    const fsys::path archive = scratch / "archive" / "MSGS.ZIP";
    archivetest::writeStoredZip(archive, {
                                             {"-o", message("1")},
                                             {"a b", message("2")},
                                             {"x/../y", message("3")},
                                             {"/abs", message("4")},
                                             {"E\x1b[2J\rX.TXT", message("5")},
                                             {"ABC.TXT", message("101")},
                                             {"abc.txt", message("202")},
                                             {"GOOD.TXT", message("303")},
                                         });
    const Outcome r = hdrbase({"import", "--archive"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "2 records added, 0 already present, 6 refused; 2 members indexed, 0 passed over, 0 gone.\n");
    const std::string of = " of " + settings.ZIPPATH + settings.ZIPNAME + ": passed over: its name ";
    EXPECT_EQ(r.err, "hdrbase: member -o" + of + "begins with -, which pkunzip would take for an option\n"
                     "hdrbase: member a b" + of + "holds a blank, at which the unzip batch's line would split it\n"
                     "hdrbase: member x/../y" + of + "holds .., a way out of the directory it is unpacked into\n"
                     "hdrbase: member /abs" + of + "is an absolute path\n"
                     "hdrbase: member E^[[2J^MX.TXT" + of + "holds a control character\n"
                     "hdrbase: member ABC.TXT of " + settings.ZIPPATH + settings.ZIPNAME +
                         ": passed over: pkunzip unpacks member abc.txt for that name instead\n");
    EXPECT_EQ(hdrbase({"search", "--count", "file:abc.txt"}).out, "1\n");
    EXPECT_EQ(hdrbase({"search", "--count", "number:202"}).out, "1\n");
    EXPECT_EQ(hdrbase({"search", "--count", "number:1..101"}).out, "0\n");

    // What postrak's unzip line unpacks for the name is indeed the member indexed.
    const auto unzip = testsupport::runTool(
        "pkunzip", {archive.string(), (scratch / "ptrktemp").string() + "/", "ABC.TXT", "-o"});
    EXPECT_EQ(unzip.status, 0) << unzip.out << unzip.err;
    const std::set<std::string> unpacked = archivetest::namesIn(scratch / "ptrktemp");
    ASSERT_EQ(unpacked.size(), 1u);
    EXPECT_EQ(readFile(scratch / "ptrktemp" / *unpacked.begin()), message("202"));

    // No name in the inquiry file can be split by a line end in it.
    EXPECT_EQ(hdrbase({"inquiry", "--sort=file", "*"}).status, 0);
    EXPECT_EQ(readFile(inquiryPath()), "abc.txt       202  \r\nGOOD.TXT      303  \r\n");
}

}  // namespace
