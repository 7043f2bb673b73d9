// The query language against a small database of both reader layouts: words,
// phrases, fields, AND/OR/NOT, prefixes, number and date ranges, case and PC
// letters; and the queries that are refused.
#include <gtest/gtest.h>

#include "hdrbase/database.h"
#include "hdrbase/query.h"
#include "hdrbase_fixture.h"

namespace {

using namespace hdrtest;

class QueryTest : public HdrbaseTest {
protected:
    void SetUp() override {
        // "\x81" is u with diaeresis, "\x82" e with acute, "\x89" e with diaeresis, "\x90" E with acute.
        const std::string olx = dosText(join({
            olxMessage("Lantern Hill BBS", "10-14-92 21:07", "1201", "Marta Quayle", "All",
                       "Seed swap this Saturday", "Gardeners' Corner", "Bring seed."),
            olxMessage("Lantern Hill BBS", "10-14-92 22:31", "1207", "Tobias Wren", "Marta Quayle",
                       "Re: Seed swap this Sat.", "Gardeners' Corner", "Beans."),
            olxMessage("Lantern Hill BBS", "10-15-92 07:55", "1215", "Ina Farrow", "All",
                       "Frost dates for the hill", "Gardeners' Corner", "Cover the lettuce."),
            olxMessage("Lantern Hill BBS", "01-02-03 10:00", "99", "J\x81rgen M\x81ller", "All", "Caf\x82 au lait",
                       "Europa", "Kaffee."),
        }));
        const std::string bw = dosText(join({
            bwMessage("CEDAR HOLLOW - RADIO", "217", "11-02-92", "19:45", "Pavel Ostrow", "All",
                      "Antenna for the attic", "A dipole."),
            bwMessage("CEDAR HOLLOW - RADIO", "221", "11-02-92", "22:10", "Greta Lindqvist", "Pavel Ostrow",
                      "Re: Antenna for the attic", "Twin lead?"),
            bwMessage("CEDAR HOLLOW - BOOKS", "58", "11-03-92", "08:02", "Hollis Brand", "All",
                      "Book circle in December", "Sea stories."),
            bwMessage("CEDAR HOLLOW - NEWS", "300", "12-31-79", "23:59", "\x90LODIE", "All",
                      "No\x89l en famille", "Far ahead."),
            bwMessage("CEDAR HOLLOW - NEWS", "5", "01-01-80", "00:01", "Sam Elder", "All", "Old news", "Long ago."),
        }));
        testsupport::writeFile(importPath(), harvstRecords("921015.LNH", olx, 1) + harvstRecords("921102.CDR", bw, 2));
        const Outcome r = hdrbase({"import"});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.out, "9 records added, 0 already present, 0 refused.\n");
    }

    // The matches as "LNH1201" (extension and number), in the order found.
    std::vector<std::string> find(const std::string& query) {
        hdrbase::Database db(databasePath().string(), false);
        std::vector<std::string> keys;
        for (const auto& r : db.find(hdrbase::translate(query), hdrbase::Sort{}, std::nullopt)) {
            std::string number = r.substr(53, 5);
            number.erase(number.find_last_not_of(' ') + 1);
            keys.push_back(r.substr(7, 3) + number);
        }
        return keys;
    }
};

using Keys = std::vector<std::string>;

TEST_F(QueryTest, QueriesFindTheirRecords) {
    const Keys all = {"CDR5", "LNH1201", "LNH1207", "LNH1215", "CDR217", "CDR221", "CDR58", "LNH99", "CDR300"};
    const Keys lnh = {"LNH1201", "LNH1207", "LNH1215", "LNH99"};
    const Keys cdr = {"CDR5", "CDR217", "CDR221", "CDR58", "CDR300"};
    const struct {
        const char* query;
        Keys expected;
    } cases[] = {
        {"*", all},
        // Words and case.
        {"seed", {"LNH1201", "LNH1207"}},
        {"SEED", {"LNH1201", "LNH1207"}},
        {"subject:seed", {"LNH1201", "LNH1207"}},
        {"Subject:Seed", {"LNH1201", "LNH1207"}},
        {"from:seed", {}},
        {"hill", lnh},  // the board of all four, and one subject
        {"1207", {}},   // free words never look at the number
        // Phrases keep their order.
        {"subject:\"seed swap\"", {"LNH1201", "LNH1207"}},
        {"\"swap this saturday\"", {"LNH1201"}},
        {"subject:\"swap seed\"", {}},
        {"area:\"gardeners corner\"", {"LNH1201", "LNH1207", "LNH1215"}},
        // Every entry by its field.
        {"file:921102.CDR", cdr},
        {"bbs:lantern", lnh},
        {"bbs:NA", cdr},
        {"to:marta", {"LNH1207"}},
        {"area:radio", {"CDR217", "CDR221"}},
        {"flags:0", lnh},
        {"from:(marta OR tobias)", {"LNH1201", "LNH1207"}},
        // AND, OR, NOT and groups.
        {"attic AND from:pavel", {"CDR217"}},
        {"attic from:greta", {"CDR221"}},
        {"attic NOT re", {"CDR217"}},
        {"seed AND NOT re", {"LNH1201"}},
        {"NOT attic", {"CDR5", "LNH1201", "LNH1207", "LNH1215", "CDR58", "LNH99", "CDR300"}},
        {"frost OR book", {"LNH1215", "CDR58"}},
        {"(frost OR book) date:1992-11", {"CDR58"}},
        {"NOT (date:1992 OR bbs:lantern)", {"CDR5", "CDR300"}},
        {"number:1207 OR subject:book", {"LNH1207", "CDR58"}},
        {"NOT number:1207 seed", {"LNH1201"}},
        {"NOT NOT seed", {"LNH1201", "LNH1207"}},
        // Prefixes.
        {"anten*", {"CDR217", "CDR221"}},
        {"subject:re*", {"LNH1207", "CDR221"}},
        {"921015*", lnh},
        {"\"seed sw\"*", {"LNH1201", "LNH1207"}},
        // Numbers as numbers.
        {"number:1207", {"LNH1207"}},
        {"number:0058", {"CDR58"}},
        {"number:200..1210", {"LNH1201", "LNH1207", "CDR217", "CDR221", "CDR300"}},
        {"number:..60", {"CDR5", "CDR58"}},
        {"number:1215..", {"LNH1215"}},
        {"number:0000001207", {"LNH1207"}},
        {"number:000000000000000000000000000058", {"CDR58"}},
        {"number:99999999999", {}},
        {"number:123456789012345678901234567890", {}},
        {"number:1215..123456789012345678901234567890", {"LNH1215"}},
        {"number:..123456789012345678901234567890", all},
        {"number:1207..1207", {"LNH1207"}},
        // Dates from the second-line entry of either layout, two-digit years around 1980.
        {"date:1992", {"LNH1201", "LNH1207", "LNH1215", "CDR217", "CDR221", "CDR58"}},
        {"date:1992-10-15", {"LNH1215"}},
        {"date:1992-11..", {"CDR217", "CDR221", "CDR58", "LNH99", "CDR300"}},
        {"date:..1992-10", {"CDR5", "LNH1201", "LNH1207", "LNH1215"}},
        {"date:1992-10-15..1992-11-02", {"LNH1215", "CDR217", "CDR221"}},
        {"date:1980", {"CDR5"}},
        {"date:2079", {"CDR300"}},
        {"date:2003-01-02", {"LNH99"}},
        {"date:1992-02-29", {}},  // a leap day
        {"date:1992-10-15..1992-10-15", {"LNH1215"}},
        // PC letters: any case, with or without their accents.
        {"m\xc3\xbcller", {"LNH99"}},           // müller
        {"M\xc3\x9cLLER", {"LNH99"}},           // MÜLLER
        {"muller", {"LNH99"}},
        {"from:j\xc3\xbcrgen", {"LNH99"}},      // jürgen
        {"caf\xc3\xa9", {"LNH99"}},             // café
        {"\xc3\xa9lodie", {"CDR300"}},          // élodie, stored as ÉLODIE
        {"subject:no\xc3\xabl", {"CDR300"}},    // noël
        {"M\x81LLER", {"LNH99"}},               // not UTF-8: read as PC characters
        // Quotes of either kind in a word: the index's separators, never the SQL's.
        {"gardeners'", {"LNH1201", "LNH1207", "LNH1215"}},
        {"area:\"gardeners' corner\"", {"LNH1201", "LNH1207", "LNH1215"}},
        {"'seed'", {"LNH1201", "LNH1207"}},
        {"seed\"swap\"", {"LNH1201", "LNH1207"}},
        {"seed';DROP TABLE header;--", {}},
        {"subject:\"seed\" OR o'\"brien\"", {"LNH1201", "LNH1207"}},
        // A colon after anything but letters, or after a field's own colon, is part of the word.
        {"subject:re:seed", {"LNH1207"}},
        {"\"re:seed\"", {"LNH1207"}},
        {"10-14-92", {"LNH1201", "LNH1207"}},
        // The operators in lower case are words, here in no record.
        {"seed and swap", {}},
        {"seed or frost", {}},
        // Control characters part words like blanks.
        {"subject:\"seed\x01swap\"", {"LNH1201", "LNH1207"}},
        {"seed\tfrost", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(find(c.query), c.expected);
    }
}

TEST_F(QueryTest, QueriesThatCannotBeReadAreRefused) {
    const char* cases[] = {
        "",          "   ",          "(seed",         "seed)",        "NOT",          "seed OR",
        "AND seed",  "seed AND",     "()",            "\"seed swap",  "subject:",     "subject:*",
        "---",       "number:abc",   "number:12*",    "number:1..2..3", "number:..",  "date:92",
        "date:1992-13", "date:1992-02-32", "date:10-14-92",
        // Days not in the calendar, ranges the wrong way round, fields that are none.
        "date:1992-02-30", "date:1993-02-29", "date:2020-13", "date:1992-04-31", "date:2020-00",
        "date:1992-11..1992-10", "date:1992-10-15..1992-10-14", "number:1299..1200", "number:00010..9",
        "subjet:modem", "Subjet:(a OR b)", "bodies:word",
        "\xe2\x94\x80\xe2\x94\x80",  // ──, box-drawing characters: no word
        "subject:\xc2\xab\xc2\xbb*",     // «» as a prefix
    };
    for (const char* q : cases) {
        SCOPED_TRACE(q);
        EXPECT_THROW(hdrbase::translate(q), hdrbase::QueryError);
    }
}

// The largest queries the language takes are still ones the database answers;
// one group, NOT or term more is refused before the database sees it.
TEST_F(QueryTest, NestingAndLengthAreBoundedWhereTheDatabaseStillAnswers) {
    auto nested = [](int depth, const std::string& inner) {
        std::string q = inner;
        for (int i = 0; i < depth; ++i) q = (i % 2 ? "NOT (" : "(seed OR number:1..9999 OR (") + q + (i % 2 ? ")" : "))");
        return q;
    };
    auto terms = [](int count) {
        std::string q = "seed";
        for (int i = 1; i < count; ++i) q += i % 3 ? " OR number:" + std::to_string(i) : " OR from:w" + std::to_string(i) + "*";
        return q;
    };
    // Each level of `nested` opens two groups or a NOT and a group.
    EXPECT_NO_THROW(find(nested(6, "swap")));
    EXPECT_NO_THROW(find(terms(200)));
    // Numbers below 200 but multiples of 3 are asked for by no term: 5 and 58, not 99.
    EXPECT_EQ(find(terms(200)), (Keys{"CDR5", "LNH1201", "LNH1207", "CDR58"}));
    EXPECT_THROW(hdrbase::translate(nested(7, "swap")), hdrbase::QueryError);
    EXPECT_THROW(hdrbase::translate(std::string(13, '(') + "seed" + std::string(13, ')')), hdrbase::QueryError);
    EXPECT_THROW(hdrbase::translate(terms(201)), hdrbase::QueryError);
    std::string nots;
    for (int i = 0; i < 100000; ++i) nots += "NOT ";
    EXPECT_THROW(hdrbase::translate(nots + "seed"), hdrbase::QueryError);
}

TEST_F(QueryTest, SortKeysOrderTheMatchesAndReverseTurnsThemRound) {
    hdrbase::Database db(databasePath().string(), false);
    auto numbers = [&](const char* query, const char* key, bool reverse, std::optional<std::int64_t> limit) {
        std::string out;
        for (const auto& r : db.find(hdrbase::translate(query), {hdrbase::findField(key), reverse}, limit))
            out += r.substr(53, 5) + "|";
        return out;
    };
    const struct {
        const char *query, *key;
        bool reverse;
        std::optional<std::int64_t> limit;
        const char* expected;
    } cases[] = {
        {"bbs:lantern", "date", false, {}, "1201 |1207 |1215 |99   |"},
        {"bbs:lantern", "number", false, {}, "99   |1201 |1207 |1215 |"},
        {"bbs:lantern", "from", false, {}, "1215 |99   |1201 |1207 |"},  // Ina, Jürgen, Marta, Tobias
        {"bbs:lantern", "subject", false, 2, "99   |1215 |"},           // Café, Frost
        {"bbs:lantern", "date", true, {}, "99   |1215 |1207 |1201 |"},  // newest first
        {"bbs:lantern", "number", true, 1, "1215 |"},
        {"bbs:lantern", "from", true, {}, "1207 |1201 |99   |1215 |"},
        // Ties on the key fall back to date, file and number, turned round too.
        {"*", "file", false, 3, "1201 |1207 |1215 |"},
        {"*", "file", true, 3, "300  |58   |221  |"},
        {"*", "area", true, 2, "1215 |1207 |"},  // Gardeners' Corner before Europa and CEDAR
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.reverse ? " reversed" : ""));
        EXPECT_EQ(numbers(c.query, c.key, c.reverse, c.limit), c.expected);
    }
    EXPECT_EQ(db.count(hdrbase::translate("seed OR attic")), 4);
}

}  // namespace
