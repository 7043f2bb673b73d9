// search --output=json: a record as one JSON object, its entries by field
// name as UTF-8, its number and date as values, whatever bytes it holds.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "hdrbase/json_lines.h"
#include "hdrbase_fixture.h"
#include "support/process.h"

namespace {

using namespace hdrtest;
using nlohmann::json;

// Baseline that the cases vary. A std::map iterates by key, "area" first, so the record order
// expected below cannot come from here.
const std::map<std::string, std::string> kPlain = {
    {"file", "921015.LNH"},    {"bbs", "Lantern Hill BBS"}, {"date", "10-14-92 21:07"},
    {"number", "1201"},        {"from", "Marta Quayle"},    {"to", "All"},
    {"subject", "Seed swap"},  {"flags", "0"},              {"area", "Gardeners' Corner"},
};

// Works on a copy of kPlain: a key in changes replaces the plain value, and the entries not named
// stay as they are.
std::map<std::string, std::string> plainWith(std::map<std::string, std::string> changes) {
    auto e = kPlain;
    for (auto& [k, v] : changes) e[k] = v;
    return e;
}

TEST(JsonLines, AnObjectHoldsEveryEntryByItsFieldNameInRecordOrder) {
    // Compares the text, not parsed JSON, because json equality ignores the order of keys. The
    // derived values are part of that order: date_value follows date, number_value follows number,
    // and place comes last.
    EXPECT_EQ(hdrbase::jsonLine(recordWith(kPlain)),
              R"({"file":"921015.LNH","bbs":"Lantern Hill BBS","date":"10-14-92 21:07","date_value":"1992-10-14",)"
              R"("number":"1201","number_value":1201,"from":"Marta Quayle","to":"All","subject":"Seed swap",)"
              R"("flags":"0","area":"Gardeners' Corner","place":null})");
}

// Each case: entries changed from the plain record, then the values the object
// holds for them and for the values beside them (the rest as in the plain record).
TEST(JsonLines, OddEntriesGiveValidJsonAndTheirExactText) {
    const struct {
        const char* what;
        std::map<std::string, std::string> entries;
        // Holds just what the loop below cannot work out: texts with characters beyond ASCII or
        // character 127, and derived values. For "13-01-92 10:00" it names date_value alone.
        json expected;
    } cases[] = {
        {"PC accents as their Unicode letters",
         {{"from", "J\x81rgen M\x81ller"}, {"subject", "Caf\x82 cr\x8Ame \xE1"}, {"area", "\xC4\xC4 \xB0 \xFB"}},
         {{"from", "J\u00FCrgen M\u00FCller"}, {"subject", "Caf\u00E9 cr\u00E8me \u00DF"}, {"area", "\u2500\u2500 \u2591 \u221A"}}},
        {"control characters stay themselves, escaped",
         {{"subject", "\x01MSGID\tx\x1B[0m"}, {"to", std::string("a\0b", 3)}},
         {{"subject", "\x01MSGID\tx\x1B[0m"}, {"to", std::string("a\0b", 3)}}},
        {"character 127 is the PC's house", {{"subject", "\x7F"}}, {{"subject", "\u2302"}}},
        {"quotes and backslashes",
         {{"subject", R"(He said "C:\DOS\" \\ ")"}, {"from", "\"\\"}},
         {{"subject", R"(He said "C:\DOS\" \\ ")"}, {"from", "\"\\"}}},
        {"trailing blanks go, leading ones stay", {{"subject", "  indented  "}, {"flags", ""}},
         {{"subject", "  indented"}, {"flags", ""}}},
        {"an empty number", {{"number", ""}}, {{"number", ""}, {"number_value", nullptr}}},
        {"a number that is none", {{"number", "12a"}}, {{"number", "12a"}, {"number_value", nullptr}}},
        {"blanks around a number", {{"number", " 007 "}}, {{"number", " 007"}, {"number_value", 7}}},
        {"no date in the entry", {{"date", "yesterday"}}, {{"date", "yesterday"}, {"date_value", nullptr}}},
        {"a month that is none", {{"date", "13-01-92 10:00"}}, {{"date_value", nullptr}}},
        {"a day the month lacks", {{"date", "02-30-92 10:00"}}, {{"date_value", nullptr}}},
        {"a leap day", {{"date", "02-29-92 10:00"}}, {{"date_value", "1992-02-29"}}},
        {"a date after other text, years from 2000", {{"date", "x 01-02-03 10:00"}}, {{"date", "x 01-02-03 10:00"}, {"date_value", "2003-01-02"}}},
    };
    // Made by the same function as the cases, so members no case mentions, such as place, are
    // compared too.
    const json plain = json::parse(hdrbase::jsonLine(recordWith(kPlain)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string line = hdrbase::jsonLine(recordWith(plainWith(c.entries)));
        // One line, no raw control character: JSON escapes them.
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }))
            << line;
        json got;
        // The parser throws on malformed JSON and on bytes that are not UTF-8, so a PC byte such
        // as 0x81 passed through unchanged fails here. ASSERT leaves the test, since got would
        // hold nothing to compare.
        ASSERT_NO_THROW(got = json::parse(line)) << line;
        // An entry of ASCII alone is its own text; the case names the rest.
        json want = plain;
        // Cuts trailing blanks as the record does: in " 007 " the last nonblank is at 3, so four
        // characters remain, " 007". For an empty entry find_last_not_of gives npos, and npos + 1
        // wraps to 0, which leaves "".
        for (const auto& [key, bytes] : c.entries)
            if (std::all_of(bytes.begin(), bytes.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
                want[key] = bytes.substr(0, bytes.find_last_not_of(' ') + 1);
        for (const auto& [key, value] : c.expected.items()) want[key] = value;
        EXPECT_EQ(got, want) << line;
    }
}

TEST(JsonLines, AShortRecordGivesEmptyEntries) {
    // The database holds records of 164 bytes; a shorter one still gives every key.
    const json got = json::parse(hdrbase::jsonLine("921015.LNH"));
    // got is const, so [] cannot add a null for a missing key; each key read here has to be in the
    // object.
    EXPECT_EQ(got["file"], "921015.LNH");
    EXPECT_EQ(got["area"], "");
    EXPECT_EQ(got["number_value"], nullptr);
    // The three beyond the fields are date_value, number_value and place.
    EXPECT_EQ(got.size(), hdrbase::kFields.size() + 3);
}

class JsonCommandTest : public HdrbaseTest {};

TEST_F(JsonCommandTest, SearchPrintsOneObjectAMatchInTheOrderOfTheTable) {
    std::string importFile;
    // 1201 stands before 12 in the import file, so the expected 12, 1201 needs the sort, and 1215
    // has another subject, so the query must leave it out. The elements are char pointers, hence
    // the std::string to compare text.
    for (const auto& number : {"1201", "12", "1215"})
        importFile += recordWith(plainWith({{"number", number}, {"subject", number == std::string("1215") ? "Frost" : "Seed"}})) +
                      "\r\n";
    testsupport::writeFile(importPath(), importFile);
    ASSERT_EQ(hdrbase({"import"}).status, 0);

    const Outcome r = hdrbase({"search", "--output=json", "--sort=number", "seed"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::int64_t> numbers;
    std::istringstream lines(r.out);
    // Parses each line by itself, so an array spread over lines would throw, as would a null
    // number_value on conversion to an integer.
    for (std::string line; std::getline(lines, line);) numbers.push_back(json::parse(line)["number_value"]);
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{12, 1201}));
    // getline also accepts a last line without its line end, so that is checked apart.
    EXPECT_EQ(r.out.back(), '\n');

    const Outcome none = hdrbase({"search", "--output=json", "nothing"});
    // The status alone tells a search without matches from one with them, which gives 0.
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "") << "no match prints nothing, not an empty array";
}

}  // namespace
