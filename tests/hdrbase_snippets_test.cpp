// Snippets: which line of a message's text shows a query's first hit, which
// words of it are marked, and how the line is cut to a width.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "hdrbase/json_lines.h"
#include "hdrbase/query.h"
#include "hdrbase/snippets.h"
#include "hdrbase/table.h"
#include "hdrbase_fixture.h"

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

    std::ostringstream lines;
    hdrbase::printJsonLines(lines, records, &snippets);
    std::istringstream in(lines.str());
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    const auto one = nlohmann::json::parse(first), two = nlohmann::json::parse(second);
    EXPECT_EQ(one["snippet"], nlohmann::json::parse(R"({"line": 3, "text": "  the seed swap is on Saturday at the )"
                                                    "M\u00FChle; bring seeds\", \"hits\": [[38, 43]]}"));
    EXPECT_TRUE(two.contains("snippet"));
    EXPECT_EQ(two["snippet"], nullptr);
    EXPECT_FALSE(nlohmann::json::parse(hdrbase::jsonLine(records[0])).contains("snippet")) << "only with --snippets";
    // Control characters of the text are the controls they are; hits count characters.
    const std::optional<Snippet> pidSnippet = snippetFor("pid");
    const auto pid = nlohmann::json::parse(hdrbase::jsonLine(records[0], &pidSnippet));
    EXPECT_EQ(pid["snippet"]["text"], "\x01PID: reader 1.0");
    EXPECT_EQ(pid["snippet"]["hits"], nlohmann::json::parse("[[1, 4]]"));
}

}  // namespace
