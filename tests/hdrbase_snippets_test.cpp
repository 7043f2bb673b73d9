// Snippets: which line of a message's text shows a query's first hit, which
// words of it are marked, and how the line is cut to a width.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include "hdrbase/json_lines.h"
#include "hdrbase/query.h"
#include "hdrbase/snippets.h"
#include "hdrbase/table.h"
#include "hdrbase_fixture.h"
#include "support/process.h"

namespace {

using hdrbase::Snippet;
using Hits = std::vector<std::pair<std::size_t, std::size_t>>;

// A message's text as the saved-messages file holds it (PC characters).
const std::vector<std::string> kText = {
    "Hello all,",
    "",
    "  the seed swap is on Saturday at the M\x81hle; bring seeds",
    "and beans. Seed packets are free, and the caf\x82 is open.",
    "MT> Swap seeds at noon?",
    "\x01PID: reader 1.0",
};

std::optional<Snippet> snippetFor(const std::string& query) {
    return hdrbase::findSnippet(kText, hdrbase::translate(query).hitTerms);
}

TEST(Snippets, TheFirstHitGivesTheLineAndEveryHitOnItIsMarked) {
    const struct {
        const char* query;
        std::size_t line;  // 0: no snippet
        Hits hits;
    } cases[] = {
        {"seed", 3, {{6, 10}}},
        {"SEEDS", 3, {{51, 56}}},
        {"seed*", 3, {{6, 10}, {51, 56}}},
        {"beans seed", 3, {{6, 10}}},  // the first hit in the text, not in the query
        {"\"seed swap\"", 3, {{6, 15}}},
        {"\"bring seeds and beans\"", 3, {{45, 56}}},  // a phrase runs on into the next line
        {"\"seeds and\"", 3, {{51, 56}}},
        {"muhle", 3, {{38, 43}}},  // a PC letter's accent folded as the index folds it
        {"caf\u00E9 OR beans", 4, {{4, 9}, {42, 46}}},
        {"subject:seed beans", 4, {{4, 9}}},  // an entry's term never marks the text
        {"noon NOT seed", 5, {{18, 22}}},      // nor one under NOT
        {"pid", 6, {{1, 4}}},
        {"hello*", 1, {{0, 5}}},
        {"\"swap seed\"", 0, {}},
        {"date:1992 OR number:12", 0, {}},
        {"*", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const auto s = snippetFor(c.query);
        if (c.line == 0) {
            EXPECT_FALSE(s) << s->line;
            continue;
        }
        ASSERT_TRUE(s);
        EXPECT_EQ(s->line, c.line);
        EXPECT_EQ(s->text, kText[c.line - 1]);
        EXPECT_EQ(s->hits, c.hits);
    }
    EXPECT_FALSE(hdrbase::findSnippet({}, hdrbase::translate("seed").hitTerms)) << "a message without lines";
}

TEST(Snippets, TheLineIsShownInItsGlyphsAndCutToTheWidthAroundItsFirstHit) {
    const Snippet s = *snippetFor("muhle");
    EXPECT_EQ(hdrbase::snippetLine(s, 0, false), "the seed swap is on Saturday at the M\u00FChle; bring seeds");
    EXPECT_EQ(hdrbase::snippetLine(s, 0, true),
              "the seed swap is on Saturday at the \x1b[1mM\u00FChle\x1b[22m; bring seeds");
    // Too long: cut at the end where the hit shows, at the front too where it would not.
    const Snippet seed = *snippetFor("seed");
    EXPECT_EQ(hdrbase::snippetLine(seed, 20, true), "the \x1b[1mseed\x1b[22m swap is on\u2026");
    EXPECT_EQ(hdrbase::snippetLine(s, 20, false), "\u2026 the M\u00FChle; bring \u2026");
    EXPECT_EQ(hdrbase::snippetLine(*snippetFor("seeds"), 20, false), "\u2026 M\u00FChle; bring seeds");
    EXPECT_EQ(hdrbase::snippetLine(*snippetFor("pid"), 0, false), "\u263APID: reader 1.0");
    for (std::size_t width : {1, 2, 3, 10, 54}) {
        const std::string line = hdrbase::snippetLine(s, width, false);
        std::size_t cells = 0;
        for (unsigned char c : line) cells += (c & 0xC0) != 0x80;
        EXPECT_EQ(cells, width) << line;
    }
}

// Under its row, a record's snippet, to the table's width; none for a record without.
TEST(Snippets, TheTableShowsEachSnippetUnderItsRowAndJsonHoldsIt) {
    const std::vector<std::string> records = {
        hdrtest::recordWith({{"file", "921015.LNH"}, {"number", "1201"}, {"date", "10-14-92"}, {"from", "Marta"},
                             {"subject", "Seed swap"}, {"area", "Garden"}}),
        hdrtest::recordWith({{"file", "921015.LNH"}, {"number", "12"}, {"date", "10-15-92"}, {"from", "Tobias"},
                             {"subject", "Re: Seed swap"}, {"area", "Garden"}}),
    };
    const std::vector<std::optional<Snippet>> snippets = {snippetFor("muhle"), std::nullopt};
    std::ostringstream table;
    hdrbase::printTable(table, records, 0, nullptr, &snippets, false);
    EXPECT_EQ(table.str(),
              "File        Number  Date        From    Subject        Area\n"
              "921015.LNH    1201  1992-10-14  Marta   Seed swap      Garden\n"
              "  the seed swap is on Saturday at the M\u00FChle; bring seeds\n"
              "921015.LNH      12  1992-10-15  Tobias  Re: Seed swap  Garden\n");
    // Narrowed, the table is 54 cells wide at the least: its snippet is cut to that.
    std::ostringstream narrow;
    hdrbase::printTable(narrow, records, 40, nullptr, &snippets, false);
    EXPECT_NE(narrow.str().find("\n  the seed swap is on Saturday at the M\u00FChle; bring se\u2026\n"), std::string::npos)
        << narrow.str();
    std::ostringstream bold;
    hdrbase::printTable(bold, records, 0, nullptr, &snippets, true);
    EXPECT_NE(bold.str().find("the \x1b[1mM\u00FChle\x1b[22m; bring"), std::string::npos) << bold.str();

    const std::string first = hdrbase::jsonLine(records[0], nullptr, &snippets[0]);
    const std::string second = hdrbase::jsonLine(records[1], nullptr, &snippets[1]);
    const auto one = nlohmann::json::parse(first), two = nlohmann::json::parse(second);
    EXPECT_EQ(one["snippet"], nlohmann::json::parse(R"({"line": 3, "text": "  the seed swap is on Saturday at the )"
                                                    "M\u00FChle; bring seeds\", \"hits\": [[38, 43]]}"));
    EXPECT_TRUE(two.contains("snippet"));
    EXPECT_EQ(two["snippet"], nullptr);
    EXPECT_FALSE(nlohmann::json::parse(hdrbase::jsonLine(records[0])).contains("snippet")) << "only with --snippets";
    // Control characters of the text are the controls they are; hits count characters.
    const std::optional<Snippet> pidSnippet = snippetFor("pid");
    const auto pid = nlohmann::json::parse(hdrbase::jsonLine(records[0], nullptr, &pidSnippet));
    EXPECT_EQ(pid["snippet"]["text"], "\x01PID: reader 1.0");
    EXPECT_EQ(pid["snippet"]["hits"], nlohmann::json::parse("[[1, 4]]"));
}

// search --snippets over an archive import: the table and JSON Lines, a
// record whose text is not indexed, and a member changed since the import.
class SnippetCommandTest : public hdrtest::HdrbaseTest {
protected:
    SnippetCommandTest() {
        settings.ZIPPATH = (scratch / "archive").string() + "/";
        writeSettings();
    }
    void SetUp() override {
        if (testsupport::run({"zip", "-v"}).status != 0) GTEST_SKIP() << "zip is not installed";
    }
    void pack(const std::string& name, const std::string& text) {
        testsupport::writeFile(scratch / "work" / name, text);
        const auto r = testsupport::run(
            {"zip", "-q", "-j", (scratch / "archive" / "MSGS.ZIP").string(), (scratch / "work" / name).string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
};

TEST_F(SnippetCommandTest, EachMatchShowsTheLineOfItsFirstHit) {
    using hdrtest::olxMessage;
    const auto swap = olxMessage("Lantern Hill BBS", "10-14-92 21:07", "1201", "Marta Quayle", "All", "Seed swap",
                                 "Garden", "The seed swap is on again.\r\nBring your beans and tomatoes.");
    const auto reply = olxMessage("Lantern Hill BBS", "10-14-92 22:31", "1207", "Tobias Wren", "Marta Quayle",
                                  "Re: Seed swap", "Garden", "I will bring runner beans and a cr\x8Ame br\x96l\x82\x65.");
    const auto oven = olxMessage("Riverbend Exchange", "11-20-92 09:12", "3302", "Dora Keel", "All", "Bread oven",
                                 "Kitchen", "Clay, sand and beans.");
    // 3302 comes from an import file alone: its text is not indexed, and it is
    // found by its subject.
    testsupport::writeFile(importPath(), harvstRecords("921120.RVB", hdrtest::dosText(oven), 1));
    ASSERT_EQ(hdrbase({"import"}).status, 0);
    const std::string member = hdrtest::dosText(hdrtest::join({swap, reply}));
    pack("921015.LNH", member);
    ASSERT_EQ(hdrbase({"import", "--archive"}).status, 0);

    hdrtest::Outcome r = hdrbase({"search", "--snippets", "--sort=number", "beans OR creme OR oven"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "File        Number  Date        From          Subject        Area\n"
              "921015.LNH    1201  1992-10-14  Marta Quayle  Seed swap      Garden\n"
              "  Bring your beans and tomatoes.\n"
              "921015.LNH    1207  1992-10-14  Tobias Wren   Re: Seed swap  Garden\n"
              "  I will bring runner beans and a cr\u00E8me br\u00FBl\u00E9e.\n"
              "921120.RVB    3302  1992-11-20  Dora Keel     Bread oven     Kitchen\n");
    EXPECT_EQ(r.err, "");
    // On a terminal the hits are bold.
    {
        const char* argv[] = {"hdrbase", "search", "--snippets", "number:1207", "body:(runner* OR cr\u00C8ME)"};
        std::ostringstream out, err;
        EXPECT_EQ(hdrbase::run(5, argv, out, err, 80, true), 0) << err.str();
        EXPECT_NE(out.str().find("  I will bring \x1b[1mrunner\x1b[22m beans and a \x1b[1mcr\u00E8me\x1b[22m br"),
                  std::string::npos)
            << out.str();
    }
    // As threads: the reply below the message it answers, each with its own snippet.
    EXPECT_EQ(hdrbase({"search", "--snippets", "--output=threads", "runner OR tomatoes"}).out,
              "File        Number  Date        From          Subject          Area\n"
              "921015.LNH    1201  1992-10-14  Marta Quayle  Seed swap        Garden\n"
              "  Bring your beans and tomatoes.\n"
              "921015.LNH    1207  1992-10-14  Tobias Wren     Re: Seed swap  Garden\n"
              "  I will bring runner beans and a cr\u00E8me br\u00FBl\u00E9e.\n");
    // A query without a term of the text: no snippet, the table as without the option.
    EXPECT_EQ(hdrbase({"search", "--snippets", "subject:seed"}).out, hdrbase({"search", "subject:seed"}).out);

    // JSON: the place of each message with its text, and the snippet.
    r = hdrbase({"search", "--output=json", "--snippets", "--sort=number", "beans OR oven"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<nlohmann::json> objects;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) objects.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(objects.size(), 3u);
    const nlohmann::json& first = objects[0];
    EXPECT_EQ(first["snippet"], nlohmann::json::parse(R"({"line": 9, "text": "Bring your beans and tomatoes.", "hits": [[11, 16]]})"));
    const nlohmann::json& place = first["place"];
    EXPECT_EQ(place["member"]["name"], "921015.LNH");
    EXPECT_EQ(place["member"]["size"], member.size());
    EXPECT_EQ(place["member"]["crc32"],
              ::crc32(0, reinterpret_cast<const Bytef*>(member.data()), static_cast<uInt>(member.size())));
    EXPECT_EQ(member.substr(place["offset"], place["length"]), hdrtest::dosText(swap));
    EXPECT_EQ(objects[1]["snippet"]["line"], 8);
    EXPECT_EQ(objects[2]["number"], "3302");
    EXPECT_EQ(objects[2]["place"], nullptr);
    EXPECT_EQ(objects[2]["snippet"], nullptr);
    EXPECT_FALSE(nlohmann::json::parse(hdrbase({"search", "--output=json", "number:1201"}).out).contains("snippet"));

    // The member changed behind the database's back: no snippet from it, a note once, the matches still shown.
    pack("921015.LNH", hdrtest::dosText(hdrtest::join({reply, swap})));
    r = hdrbase({"search", "--snippets", "beans"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("\n  "), std::string::npos) << r.out;
    EXPECT_EQ(r.err,
              "hdrbase: note: no snippets from 921015.LNH: it changed in the archive since it was indexed; run hdrbase "
              "import --archive\n");
}

}  // namespace
