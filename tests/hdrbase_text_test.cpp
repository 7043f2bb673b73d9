// The messages' text: the walk over every message against the finder's own
// scan, queries that reach the text, an archive import that keeps up, a
// member changed behind the database's back, and messages deep in large
// members (deflated across several access points, and stored) shown as the
// scan copies them.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <thread>

#include "archive/access_points.h"
#include "hdrbase/archive_messages.h"
#include "hdrbase/database.h"
#include "hdrbase/index_threads.h"
#include "hdrbase/query.h"
#include "hdrbase_fixture.h"
#include "messages/message_scan.h"
#include "screenlib/host/line_reader.h"
#include "support/process.h"

namespace {

using namespace hdrtest;
using testsupport::readFile;
using testsupport::writeFile;

// Lines read from bytes by the file layer's rules.
class BytesLines final : public screenlib::LineSource {
public:
    explicit BytesLines(std::string bytes)
        : bytes_(std::move(bytes)), reader_([this](char* into, std::size_t room) {
              const std::size_t n = std::min(room, bytes_.size() - at_);
              std::copy_n(bytes_.data() + at_, n, into);
              at_ += n;
              return n;
          }) {}
    bool atEnd() override { return reader_.atEnd(); }
    std::string_view nextLine() override { return reader_.nextLine(); }
    screenlib::LineReader& reader() { return reader_; }

private:
    std::string bytes_;
    std::size_t at_ = 0;
    screenlib::LineReader reader_;
};

// The lines that findMessage copies, each ended by a line feed.
struct Collect final : messages::MessageSink {
    std::string text;
    void start() override {}
    void line(const std::string& l) override { text += l + "\n"; }
    void end(const std::string& l) override { text += l + "\n"; }
};

std::string scanCopy(const std::string& bytes, const std::string& number) {
    BytesLines in(bytes);
    Collect out;
    messages::findMessage(in, messages::wantedNumber(number), out);
    return out.text;
}

// Random texts of marker lines, number lines and plain lines, in both layouts
// and mixed, ending with or without a line end: every message the walk finds
// whose number no other header has is, line for line and by its bytes, what
// findMessage copies for that number.
TEST(MessageWalkTest, EveryMessageIsWhatTheScanCopiesForItsNumber) {
    std::mt19937 random(1207);
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int lines = 3 + static_cast<int>(random() % 40);
        for (int i = 0; i < lines; ++i) {
            std::string line;
            switch (random() % 6) {
            case 0: line = " BBS: A BOARD"; break;
            case 1: line = testsupport::kArea + "AN AREA"; break;
            case 2: line = "x"; break;
            default:
                line = "  Msg#: " + std::to_string(10000 + random() % 90000);
                line.resize(43, ' ');
                line += std::to_string(10000 + random() % 90000);
            }
            text += line + (random() % 9 == 0 ? "\r" : "\r\n");
        }
        if (random() % 2) text.resize(text.size() - 2);
        std::vector<messages::MessageSpan> spans;
        messages::MessageWalk walk([&](messages::MessageSpan& s) { spans.push_back(s); }, 1 << 20);
        BytesLines in(text);
        while (!in.atEnd()) {
            const std::uint64_t start = in.reader().offset();
            const std::string_view line = in.nextLine();
            walk.line(line, start, in.reader().offset());
        }
        walk.end();
        std::multiset<std::string> numbers;
        for (const auto& s : spans) numbers.insert(s.number);
        for (const auto& s : spans) {
            if (numbers.count(s.number) != 1 || !s.scanFinds) continue;
            SCOPED_TRACE(testing::Message() << "round " << round << " number " << s.number);
            const std::string copied = scanCopy(text, s.number);
            EXPECT_EQ(s.lines, copied);
            std::string fromBytes;
            BytesLines again(text.substr(s.offset, s.length));
            while (!again.atEnd()) fromBytes += std::string(again.nextLine()) + "\n";
            EXPECT_EQ(fromBytes, copied);
            ++compared;
        }
    }
    EXPECT_GT(compared, 500);
}

const auto kSwap = olxMessage("Lantern Hill BBS", "10-14-92 21:07", "1201", "Marta Quayle", "All",
                              "Seed swap this Saturday", "Gardeners' Corner",
                              "The seed swap is on again. Bring your beans and tomatoes.");
const auto kReply = olxMessage("Lantern Hill BBS", "10-14-92 22:31", "1207", "Tobias Wren", "Marta Quayle",
                               "Re: Seed swap this Sat.", "Gardeners' Corner",
                               "I will bring runner beans and a cr\x8Ame br\x96l\x82\x65 recipe.");
const auto kRadio = bwMessage("CEDAR HOLLOW - RADIO", "217", "11-02-92", "19:45", "Pavel Ostrow", "All",
                              "Antenna for the attic", "A dipole of copper wire strung under the rafters.");
const auto kBooks = bwMessage("CEDAR HOLLOW - BOOKS", "58", "11-03-92", "08:02", "Hollis Brand", "All",
                              "Book circle", "We read about frost and tomatoes.");
const auto kOven = olxMessage("Riverbend Exchange", "11-20-92 09:12", "3302", "Dora Keel", "All",
                              "Bread oven plans", "Kitchen", "Clay and sand.");

class TextTest : public HdrbaseTest {
protected:
    TextTest() {
        fsys::create_directories(scratch / "stage");
        settings.ZIPPATH = (scratch / "archive").string() + "/";
        writeSettings();
    }
    void SetUp() override {
        if (testsupport::run({"zip", "-v"}).status != 0) GTEST_SKIP() << "zip is not installed";
    }
    fsys::path archivePath() const { return scratch / "archive" / "MSGS.ZIP"; }

    // Puts `text` into the archive as member `name` (replacing one of that
    // name), deflated or stored.
    void pack(const std::string& name, const std::string& text, bool stored = false) {
        writeFile(scratch / "stage" / name, text);
        const auto r = testsupport::run({"zip", "-q", "-j", stored ? "-0" : "-6", archivePath().string(),
                                         (scratch / "stage" / name).string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    void unpack(const std::string& name) {
        ASSERT_EQ(testsupport::run({"zip", "-q", "-d", archivePath().string(), name}).status, 0);
    }

    // The numbers of the records that match, in the order of search.
    std::string numbers(const std::string& query) {
        const Outcome r = hdrbase({"search", "--output=records", "--sort=number", query});
        std::string out;
        for (const auto& rec : recordsOf(r.out)) {
            std::string n = rec.substr(53, 5);
            n.erase(n.find_last_not_of(' ') + 1);
            out += (out.empty() ? "" : " ") + n;
        }
        return out;
    }
};

TEST_F(TextTest, QueriesReachTheTextAndRecordsWithoutTextByTheirEntries) {
    // 3302 comes from an import file alone: no text of it is indexed.
    harvstRecords("921120.RVB", dosText(kOven), 1);
    ASSERT_EQ(hdrbase({"import"}).status, 0);
    pack("921015.LNH", dosText(join({kSwap, kReply})));
    pack("921102.CDR", dosText(join({kRadio, kBooks})));
    const Outcome r = hdrbase({"import", "--archive"});
    ASSERT_EQ(r.status, 0) << r.err;
    const struct {
        const char* query;
        const char* numbers;
    } cases[] = {
        {"body:beans", "1201 1207"},
        {"body:\"runner beans\"", "1207"},
        {"body:\"beans runner\"", ""},
        {"body:tomat*", "58 1201"},
        {"body:creme", "1207"},                  // accents folded, as in the entries
        {"body:BR\xc3\x9bL\xc3\x89\x45", "1207"},  // BRÛLÉE, in UTF-8
        {"body:(dipole OR frost)", "58 217"},
        {"body:tomatoes NOT body:frost", "1201"},
        {"body:tomatoes NOT subject:book", "1201"},
        {"NOT body:beans", "58 217 3302"},        // a record without text holds no word of it
        {"body:(beans NOT runner)", "1201"},
        {"dipole", "217"},                         // a free word reaches the text
        {"rafters attic", "217"},                  // one word in the text, one in the subject
        {"\"copper wire\"", "217"},
        {"oven", "3302"},                          // found by its entries alone
        {"body:oven", ""},
        {"from:pavel body:dipole", "217"},
        {"number:1201..1207 body:beans", "1201 1207"},
        {"date:1992-11 OR body:runner", "58 217 1207 3302"},
        // One number beside terms of the records' index: those asked row by row.
        {"file:921015.LNH number:1207", "1207"},
        {"file:921102.CDR number:1207", ""},
        {"number:1207 NOT file:921015.LNH", ""},
        {"number:217 (file:921015.LNH OR file:921102.CDR) body:dipole", "217"},
        {"number:1201 from:marta", "1201"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(numbers(c.query), c.numbers);
    }
    EXPECT_EQ(hdrbase({"search", "body:oven"}).status, 1);
}

// A file whose first line is a " BBS:" marker line: the finder's scan never
// finds that first message (no line stands before its marker), but its
// record gets its text all the same, taken from the marker line on.
TEST_F(TextTest, TheFirstMessageOfAFileWithoutALineBeforeItsHeaderHasItsText) {
    const testsupport::Lines noRule(kOven.begin() + 1, kOven.end());
    pack("921201.TXT", dosText(join({noRule, kSwap})));
    ASSERT_EQ(hdrbase({"import", "--archive"}).status, 0);
    EXPECT_EQ(numbers("body:clay"), "3302");
    EXPECT_EQ(numbers("body:tomatoes"), "1201");
    const Outcome r = hdrbase({"show", "--raw", "number:3302"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ptrktemp\\921201.TXT  \r\n" + dosText(noRule)) << "the line before the next marker is the next message's";
}

// import --archive keeps up: unchanged members passed over unread, a changed
// one indexed anew (its records that left it marked), a gone one's records
// marked, a new one indexed; records from an import file get their text.
TEST_F(TextTest, TheArchiveImportKeepsUp) {
    harvstRecords("921015.LNH", dosText(join({kSwap, kReply})), 1);
    ASSERT_EQ(hdrbase({"import"}).out, "2 records added, 0 already present, 0 refused.\n");
    Outcome r = hdrbase({"show", "number:1201"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hdrbase: show: 921015.LNH 1201: its text is not indexed; run hdrbase import --archive\n");

    pack("921015.LNH", dosText(join({kSwap, kReply})));
    pack("921102.CDR", dosText(join({kRadio, kBooks})));
    EXPECT_EQ(hdrbase({"import", "--archive"}).out,
              "2 records added, 2 already present, 0 refused; 2 members indexed, 0 passed over, 0 gone.\n");
    EXPECT_EQ(hdrbase({"search", "--count", "*"}).out, "4\n") << "nothing stored twice";
    EXPECT_EQ(numbers("body:beans"), "1201 1207") << "the records of the import file got their text";
    r = hdrbase({"show", "--raw", "number:1201"});
    EXPECT_EQ(r.out, "ptrktemp\\921015.LNH  \r\n" + dosText(kSwap));

    EXPECT_EQ(hdrbase({"import", "--archive"}).out,
              "0 records added, 0 already present, 0 refused; 0 members indexed, 2 passed over, 0 gone.\n");

    // 921015.LNH changes (1207 leaves it, 1201's text changes), 921102.CDR goes, 921120.RVB comes.
    auto swap = kSwap;
    swap[7] = "The swap moves to the parsnip beds.";
    pack("921015.LNH", dosText(swap));
    unpack("921102.CDR");
    pack("921120.RVB", dosText(kOven));
    EXPECT_EQ(hdrbase({"import", "--archive"}).out,
              "1 records added, 1 already present, 0 refused; 2 members indexed, 0 passed over, 1 gone.\n");
    EXPECT_EQ(numbers("body:parsnip"), "1201");
    EXPECT_EQ(numbers("body:beans"), "") << "no word of a text that is no longer in the archive";
    EXPECT_EQ(numbers("body:dipole"), "");
    EXPECT_EQ(numbers("from:tobias OR from:pavel OR body:clay"), "217 1207 3302") << "the records stay";
    r = hdrbase({"show", "number:1201..1207 OR number:217"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "hdrbase: show: 921015.LNH 1207 is no longer in the archive (its file was changed or taken out of it)\n"
              "hdrbase: show: 921102.CDR 217 is no longer in the archive (its file was changed or taken out of it)\n");
    EXPECT_NE(r.out.find("The swap moves to the parsnip beds.\n"), std::string::npos) << r.out;
    // A file that comes back is new again.
    pack("921102.CDR", dosText(join({kRadio, kBooks})));
    EXPECT_EQ(hdrbase({"import", "--archive"}).out,
              "0 records added, 2 already present, 0 refused; 1 member indexed, 2 passed over, 0 gone.\n");
    EXPECT_EQ(numbers("body:dipole"), "217");
}

// One new member at a time, as harvst adds them, more times than a level of
// the full-text indexes holds segments written by small imports before it
// is merged: the same records, places and search results as one import of
// the whole archive, the database and both indexes sound, and the indexes'
// own merge settings as they were.
TEST_F(TextTest, MembersImportedOneAtATimeGiveWhatOneImportGives) {
    constexpr int kMembers = 70;
    const auto member = [](int k) {
        char name[16];
        std::snprintf(name, sizeof name, "93%04d.LNH", k);
        const std::string n = std::to_string(2000 + k);
        const std::string word = "word" + std::string(1, static_cast<char>('a' + k % 26)) +
                                 std::string(1, static_cast<char>('a' + k / 26));
        return std::pair{std::string(name),
                         dosText(olxMessage("Lantern Hill BBS", "10-14-92 21:07", n, "Marta Quayle", "All",
                                            "Harvest " + n, "Gardeners' Corner",
                                            "Beans and " + word + " in bed " + n + "."))};
    };
    const auto sql = [&](const std::string& s) { return testsupport::run({"sqlite3", databasePath().string(), s}).out; };
    const auto state = [&] {
        std::string seen = hdrbase({"search", "--output=records", "--sort=number", "*"}).out;
        seen += hdrbase({"show", "--raw", "*"}).out;
        for (const char* q : {"body:beans", "body:wordc", "body:\"wordz bed\"", "body:word* NOT body:wordaa", "harvest"})
            seen += std::string(q) + ": " + numbers(q) + "\n";
        return seen;
    };
    const auto sound = [&] {
        SQLite::Database db(databasePath().string(), SQLite::OPEN_READWRITE);
        EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
        std::vector<std::string> indexes{"header_text"};
        for (int k = 0; k < 4; ++k) indexes.push_back(hdrbase::textTable(k));
        for (const std::string& index : indexes)
            EXPECT_NO_THROW(db.exec("INSERT INTO " + index + "(" + index + ", rank) VALUES('integrity-check', 0)"))
                << index;
    };
    for (int k = 0; k < kMembers; ++k) {
        const auto [name, text] = member(k);
        pack(name, text);
        ASSERT_EQ(hdrbase({"import", "--archive"}).out,
                  "1 records added, 0 already present, 0 refused; 1 member indexed, " + std::to_string(k) +
                      " passed over, 0 gone.\n");
    }
    const std::string oneAtATime = state();
    sound();
    EXPECT_EQ(sql("SELECT k, v FROM body_text_config WHERE k LIKE '%merge' ORDER BY k"), "automerge|4\ncrisismerge|16\n");

    fsys::remove(databasePath());
    ASSERT_EQ(hdrbase({"import", "--archive"}).status, 0);
    EXPECT_EQ(state(), oneAtATime);
    sound();
    EXPECT_NE(oneAtATime.find("body:beans: 2000 2001"), std::string::npos) << oneAtATime;
}

// The first import of records and of text builds each full-text table on a
// thread of its own and puts it into the database at the commit; a later
// import adds to the tables row by row. Both give the same answers, and the
// tables pass SQLite's checks and the full-text index's own.
TEST_F(TextTest, TheIndexesBuiltOnThreadsAnswerAsThoseFilledRowByRow) {
    const char* queries[] = {"*", "body:beans", "body:\"runner beans\"", "body:tomat*", "body:creme",
                             "beans OR dipole", "from:marta", "subject:(seed OR antenna)", "area:radio",
                             "NOT body:frost", "attic rafters", "file:921102.CDR number:217"};
    const auto answers = [&] {
        std::string out;
        for (const char* q : queries) out += std::string(q) + ": " + numbers(q) + "\n";
        return out;
    };
    const auto checked = [&] {
        std::string sql = "PRAGMA integrity_check; INSERT INTO header_text(header_text) VALUES('integrity-check');";
        for (int k = 0; k < 4; ++k) {
            const std::string t = hdrbase::textTable(k);
            sql += "INSERT INTO " + t + "(" + t + ") VALUES('integrity-check');";
        }
        const auto r = testsupport::run({"sqlite3", databasePath().string(), sql});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "ok\n");
    };
    pack("921015.LNH", dosText(join({kSwap, kReply})));
    pack("921102.CDR", dosText(join({kRadio, kBooks})));
    ASSERT_EQ(hdrbase({"import", "--archive"}).status, 0);
    checked();
    const std::string built = answers();
    EXPECT_NE(built.find("body:beans: 1201 1207\n"), std::string::npos) << built;

    fsys::remove(databasePath());
    unpack("921102.CDR");
    ASSERT_EQ(hdrbase({"import", "--archive"}).status, 0);
    pack("921102.CDR", dosText(join({kRadio, kBooks})));
    ASSERT_EQ(hdrbase({"import", "--archive"}).out,
              "2 records added, 0 already present, 0 refused; 1 member indexed, 1 passed over, 0 gone.\n");
    checked();
    EXPECT_EQ(answers(), built);
}

// A connection that has read the indexes before its import fills them row
// by row: the tables that it has read stay with it, and a table put in their
// place at the commit would not be seen by its next search.
TEST_F(TextTest, AnImportOnAConnectionThatHasSearchedFillsTheIndexesRowByRow) {
    hdrbase::Database db(databasePath().string(), true);
    EXPECT_EQ(db.count(hdrbase::translate("body:beans OR from:marta")), 0);
    {
        hdrbase::Database::Import tx(db);
        const std::string record = recordsOf(harvstRecords("921015.LNH", dosText(kSwap), 1)).at(0);
        const auto stored = tx.store(record);
        ASSERT_TRUE(stored.added);
        archive::MemberEntry entry;
        entry.name = "921015.LNH";
        const std::int64_t member = tx.indexMember(entry);
        hdrbase::TextBlocks texts;
        EXPECT_TRUE(tx.place(stored.id, member, 0, 10, texts.add("beans and tomatoes")));
        tx.commit();
    }
    EXPECT_EQ(db.count(hdrbase::translate("body:beans")), 1);
    EXPECT_EQ(db.count(hdrbase::translate("from:marta")), 1);
}

// A database of the second format keeps its text index in one table, and is
// read and written so, first import and later ones alike.
TEST_F(TextTest, ADatabaseOfTheSecondFormatKeepsItsOneTextTable) {
    harvstRecords("921120.RVB", dosText(kOven), 1);
    ASSERT_EQ(hdrbase({"import"}).status, 0);
    const auto r = testsupport::run({"sqlite3", databasePath().string(),
                                     "DROP TABLE body_text_1; DROP TABLE body_text_2; DROP TABLE body_text_3; "
                                     "PRAGMA user_version = 2;"});
    ASSERT_EQ(r.status, 0) << r.err;
    pack("921015.LNH", dosText(join({kSwap, kReply})));
    ASSERT_EQ(hdrbase({"import", "--archive"}).status, 0);
    pack("921102.CDR", dosText(join({kRadio, kBooks})));
    ASSERT_EQ(hdrbase({"import", "--archive"}).status, 0);
    EXPECT_EQ(numbers("body:beans OR body:dipole OR body:frost"), "58 217 1201 1207");
    EXPECT_EQ(numbers("oven"), "3302");
    EXPECT_EQ(hdrbase({"show", "--raw", "number:217"}).out, "ptrktemp\\921102.CDR  \r\n" + dosText(kRadio));
    EXPECT_EQ(testsupport::run({"sqlite3", databasePath().string(), "PRAGMA user_version"}).out, "2\n");
    EXPECT_EQ(testsupport::run({"sqlite3", databasePath().string(),
                                "SELECT count(*) FROM sqlite_master WHERE name LIKE 'body_text_%'"}).out,
              "3\n") << "body_text's own three tables, no other";
}

// Two archive imports at once, as two runs of harvst's user might start
// them: one waits for the other, and the records, places and text are
// stored once.
TEST_F(TextTest, TwoArchiveImportsAtOnceStoreEverythingOnce) {
    const fsys::path program = testsupport::toolsDir() / "hdrbase";
    if (!fsys::exists(program)) GTEST_SKIP() << "hdrbase is not built";
    pack("921015.LNH", dosText(join({kSwap, kReply})));
    pack("921102.CDR", dosText(join({kRadio, kBooks})));
    testsupport::RunOptions here;
    here.dir = scratch.path();
    testsupport::RunResult first, second;
    std::thread other([&] { first = testsupport::run({program.string(), "import", "--archive"}, here); });
    second = testsupport::run({program.string(), "import", "--archive"}, here);
    other.join();
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(second.status, 0) << second.err;
    const std::set<std::string> said = {first.out, second.out};
    EXPECT_EQ(said, (std::set<std::string>{
                        "4 records added, 0 already present, 0 refused; 2 members indexed, 0 passed over, 0 gone.\n",
                        "0 records added, 0 already present, 0 refused; 0 members indexed, 2 passed over, 0 gone.\n"}));
    EXPECT_EQ(hdrbase({"search", "--count", "*"}).out, "4\n");
    EXPECT_EQ(numbers("body:beans OR body:dipole"), "217 1201 1207");
    EXPECT_EQ(testsupport::run({"sqlite3", databasePath().string(), "SELECT count(*) FROM place"}).out, "4\n");
}

// A member changed after the import, or moved in the archive, is never read
// by its old places: its messages are reported, once for the member, the
// others printed, status 1; a new import puts it right.
TEST_F(TextTest, AMemberChangedBehindTheDatabasesBackIsReported) {
    pack("921015.LNH", dosText(join({kSwap, kReply})));
    pack("921102.CDR", dosText(join({kRadio, kBooks})));
    ASSERT_EQ(hdrbase({"import", "--archive"}).status, 0);
    pack("921102.CDR", dosText(join({kBooks, kRadio})));
    const std::string changed =
        "hdrbase: show: 921102.CDR changed in the archive since it was indexed; run hdrbase import --archive\n";
    Outcome r = hdrbase({"show", "--raw", "*"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, changed);
    EXPECT_EQ(r.out, "ptrktemp\\921015.LNH  \r\n" + dosText(kSwap) + "ptrktemp\\921015.LNH  \r\n" + dosText(kReply));
    ASSERT_EQ(hdrbase({"import", "--archive"}).status, 0);
    // Moved: the member before it taken out.
    unpack("921015.LNH");
    r = hdrbase({"show", "number:58"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, changed);
    EXPECT_EQ(hdrbase({"import", "--archive"}).out,
              "0 records added, 0 already present, 0 refused; 0 members indexed, 1 passed over, 1 gone.\n");
    EXPECT_EQ(hdrbase({"show", "--raw", "number:58"}).out, "ptrktemp\\921102.CDR  \r\n" + dosText(kBooks));
}

// The browser's reading of one record's message: by its place when its text
// is indexed, by the archive scan when not, a Failure for a changed member.
TEST_F(TextTest, ARecordsMessageIsReadByItsPlaceOrByTheScan) {
    harvstRecords("921120.RVB", dosText(kOven), 1);
    ASSERT_EQ(hdrbase({"import"}).status, 0);
    pack("921015.LNH", dosText(join({kSwap, kReply})));
    ASSERT_EQ(hdrbase({"import", "--archive"}).status, 0);
    pack("921120.RVB", dosText(kOven));  // in the archive, its text not indexed
    hdrbase::Database db(databasePath().string(), false);
    hdrbase::PlacedMessageText text(db, settings);
    const auto record = [&](const std::string& q) { return db.find(hdrbase::translate(q), {}, 1).at(0); };
    const testsupport::Lines reply(kReply.begin(), kReply.end());
    EXPECT_EQ(text.lines(record("number:1207")), reply);
    EXPECT_EQ(text.lines(record("number:3302")), testsupport::Lines(kOven.begin(), kOven.end()));
    pack("921015.LNH", dosText(join({kReply, kSwap})));
    hdrbase::PlacedMessageText afterChange(db, settings);
    EXPECT_THROW(afterChange.lines(record("number:1207")), hdrbase::Failure);
}

// A database made before the number had its index gains it when opened, and
// show finds a message of a file by its number with it as without it.
TEST_F(TextTest, ADatabaseWithoutTheNumbersIndexGainsIt) {
    pack("921015.LNH", dosText(join({kSwap, kReply})));
    ASSERT_EQ(hdrbase({"import", "--archive"}).status, 0);
    const auto sql = [&](const std::string& s) { return testsupport::run({"sqlite3", databasePath().string(), s}).out; };
    const std::string indexes = "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'header' ORDER BY name";
    const std::string withIndex = sql(indexes);
    EXPECT_NE(withIndex.find("header_number\n"), std::string::npos) << withIndex;
    const Outcome before = hdrbase({"show", "--raw", "file:921015.LNH", "number:1207"});
    ASSERT_EQ(before.status, 0) << before.err;
    EXPECT_EQ(before.out, "ptrktemp\\921015.LNH  \r\n" + dosText(kReply));
    sql("DROP INDEX header_number");
    ASSERT_EQ(sql(indexes).find("header_number"), std::string::npos);
    const Outcome after = hdrbase({"show", "--raw", "file:921015.LNH", "number:1207"});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.out, before.out);
    EXPECT_EQ(sql(indexes), withIndex);
}

// Members far larger than the access points' spacing, deflated and stored:
// every message shown is the one the scan copies, the last ones as well.
TEST_F(TextTest, EveryMessageOfALargeMemberIsTheScansCopy) {
    std::vector<testsupport::Lines> all;
    std::mt19937 random(58);
    const char* words[] = {"seed", "frost", "beans", "copper", "rafter", "oven", "clay", "swap", "attic", "book"};
    std::size_t size = 0;
    for (int i = 0; size < (9u << 20); ++i) {
        std::string body;
        for (int line = 0; line < 30; ++line) {
            for (int w = 0; w < 10; ++w) body += std::string(words[random() % 10]) + " ";
            body += "\r\n";
        }
        all.push_back(olxMessage("Big Board", "10-14-92 21:07", std::to_string(10000 + i), "Ann", "All",
                                 "Part " + std::to_string(i), "Conference", body));
        size += dosText(all.back()).size();
    }
    std::string text;
    for (const auto& m : all) text += dosText(m);
    pack("BIG.TXT", text);
    pack("BIGS.TXT", text, true);
    const Outcome imported = hdrbase({"import", "--archive"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    const auto points = testsupport::run(
        {"sqlite3", databasePath().string(), "SELECT name, length(points) > 0 FROM member ORDER BY name"});
    EXPECT_EQ(points.out, "BIG.TXT|1\nBIGS.TXT|0\n") << "points for the deflated member alone";
    const auto hex = testsupport::run(
        {"sqlite3", databasePath().string(), "SELECT hex(points), size, compressed_size FROM member WHERE CAST(name AS TEXT) = 'BIG.TXT'"});
    const std::string h = hex.out.substr(0, hex.out.find('|'));
    std::string blob;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) blob += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    const std::string rest = hex.out.substr(hex.out.find('|') + 1);
    const archive::MemberShape shape{8, std::stoull(rest.substr(rest.find('|') + 1)), std::stoull(rest)};
    const auto table = archive::pointsTable(blob, shape);
    ASSERT_TRUE(table.has_value());
    EXPECT_GE(table->size(), 6u) << "the last messages lie several points into the member";

    for (const char* file : {"BIG.TXT", "BIGS.TXT"}) {
        SCOPED_TRACE(file);
        std::string path = file;
        path.resize(12, ' ');
        std::string expected;
        for (const auto& m : all) expected += "ptrktemp\\" + path + "\r\n" + dosText(m);
        const Outcome r = hdrbase({"show", "--raw", "--sort=number", std::string("file:\"") + file + "\""});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out == expected) << "the shown messages differ from the file's";
        // Newest first: read in the member's order a batch at a time (more
        // than one batch here), printed in the order asked.
        std::string reversed;
        for (auto m = all.rbegin(); m != all.rend(); ++m) reversed += "ptrktemp\\" + path + "\r\n" + dosText(*m);
        const Outcome back = hdrbase({"show", "--raw", "--sort=number", "--reverse", std::string("file:\"") + file + "\""});
        EXPECT_EQ(back.status, 0) << back.err;
        EXPECT_TRUE(back.out == reversed) << "the shown messages differ from the file's, turned round";
        // The last message alone, and one in the middle, as the scan copies them.
        for (std::size_t i : {all.size() - 1, all.size() / 2}) {
            const std::string number = std::to_string(10000 + i);
            const Outcome one = hdrbase({"show", std::string("file:\"") + file + "\" number:" + number});
            EXPECT_EQ(one.out, scanCopy(text, number));
        }
    }
}

}  // namespace
