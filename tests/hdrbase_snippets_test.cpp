// Snippets: which line of a message's text shows a query's first hit, which
// words of it are marked, and how the line is cut to a width.
#include <gtest/gtest.h>

#include "hdrbase/query.h"
#include "hdrbase/snippets.h"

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

}  // namespace
