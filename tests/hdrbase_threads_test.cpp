// The thread rule: its subject and reply entry, and the trees of
// hdrbase search --output=threads on a reply chain and a subject chain.
#include <gtest/gtest.h>

#include "hdrbase/database.h"
#include "hdrbase/record.h"
#include "hdrbase/threads.h"
#include "hdrbase_fixture.h"
#include "thread_fixtures.h"

namespace {

using hdrtest::HdrbaseTest;

TEST(ThreadRule, SubjectsCompareWithoutReplyMarksAndCase) {
    const struct {
        const char* entry;
        const char* subject;
    } cases[] = {
        {"Antenna                  ", "antenna"},
        {"Re: Antenna", "antenna"},
        {"RE:Antenna", "antenna"},
        {"Re^2: antenna", "antenna"},
        {"Re[3]: Re: antenna", "antenna"},
        {"Re: ", ""},
        {"---", ""},       // no letter or digit: no subject to link by
        {"Reply", "reply"},  // a word, no mark
        {"Re^x: a", "re^x: a"},
    };
    for (const auto& c : cases) EXPECT_EQ(hdrbase::threadSubject(c.entry), c.subject) << c.entry;
}

class ThreadsTest : public HdrbaseTest {
protected:
    void importFile(const std::string& name, const std::string& content, int reader) {
        testsupport::writeFile(importPath(), harvstRecords(name, content, reader));
        ASSERT_EQ(hdrbase({"import"}).status, 0);
    }
    // The thread table of search --output=threads over the records of one file.
    std::string threadsOf(const std::string& name, const std::string& content, int reader) {
        importFile(name, content, reader);
        const auto r = hdrbase({"search", "--output=threads", "*"});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
};

TEST_F(ThreadsTest, ReplyChainOfTheBbsLayoutIsATreeByReplyNumbers) {
    // 303's subject would link it to 300 too; its reply entry does. 305 names
    // 300 from another conference: no link, and its own thread.
    EXPECT_EQ(threadsOf("921014.LNH", threadtest::bbsChain(), 1),
              "File        Number  Date        From          Subject           Area\n"
              "921014.LNH     300  1992-10-14  Marta Quayle  Seed swap         Gardeners' Corner\n"
              "921014.LNH     301  1992-10-14  Tobias Wren     Beans           Gardeners' Corner\n"
              "921014.LNH     302  1992-10-15  Ina Farrow        Which beans?  Gardeners' Corner\n"
              "921014.LNH     303  1992-10-16  Hollis Brand    Re: Seed swap   Gardeners' Corner\n"
              "921014.LNH     304  1992-10-17  Greta Lind    Frost dates       Gardeners' Corner\n"
              "921014.LNH     305  1992-10-17  Pavel Ostrow  Seed swap         Kitchen\n");
}

TEST_F(ThreadsTest, BlueWaveChainIsLinkedByItsSubject) {
    EXPECT_EQ(threadsOf("921102.CDR", threadtest::blueWaveChain(), 2),
              "File        Number  Date        From          Subject              Area\n"
              "921102.CDR      10  1992-11-02  Pavel Ostrow  Antenna              CEDAR HOLLOW - RADIO\n"
              "921102.CDR      11  1992-11-02  Greta Lind      Re: Antenna        CEDAR HOLLOW - RADIO\n"
              "921102.CDR      13  1992-11-04  Pavel Ostrow      RE: Antenna      CEDAR HOLLOW - RADIO\n"
              "921102.CDR      14  1992-11-05  Ina Farrow          Re^2: antenna  CEDAR HOLLOW - RADIO\n"
              "921102.CDR      12  1992-11-03  Hollis Brand  Tower                CEDAR HOLLOW - RADIO\n");
}

TEST_F(ThreadsTest, TheThreadOfAMessageInTheDatabaseIsTheWholeTree) {
    importFile("921014.LNH", threadtest::bbsChain(), 1);
    hdrbase::Database db(databasePath().string(), false);
    // From a leaf: the tree of its start, only the records linked to it.
    const auto all = hdrtest::recordsOf(testsupport::readFile(importPath()));
    const auto thread = hdrbase::threadOf(db, all.at(2));  // 302
    std::vector<std::pair<std::string, int>> got;
    for (const auto& l : thread) got.push_back({std::string(hdrbase::entryWord(l.record, hdrbase::kNumber)), l.depth});
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"300", 0}, {"301", 1}, {"302", 2}, {"303", 1}}));
    // A message of no thread is one of its own.
    ASSERT_EQ(hdrbase::threadOf(db, all.at(4)).size(), 1u);
}

}  // namespace
