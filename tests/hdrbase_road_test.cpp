// The whole road of a message: harvst files the saved messages and writes
// their records, hdrbase imports them and writes the inquiry file for a word of
// a subject, and postrak, with input from that file and output to disk, writes
// exactly those messages.
#include <gtest/gtest.h>

#include "finder/postrak.h"
#include "hdrbase_fixture.h"
#include "support/scoped_env.h"

namespace {

using namespace hdrtest;
using testsupport::readFile;

class RoadTest : public HdrbaseTest {
protected:
    RoadTest() { fsys::create_directories(scratch / "cdrive"); }
    void SetUp() override {
        for (const char* tool : {"batchsh", "pkzip", "pkunzip"})
            if (!fsys::exists(testsupport::toolsDir() / tool)) GTEST_SKIP() << tool << " is not built";
    }
    testsupport::ScopedEnv comspec{"COMSPEC", (testsupport::toolsDir() / "batchsh").string()};
    testsupport::ScopedEnv drive{"DOS_DRIVE_C", (scratch / "cdrive").string()};
};

TEST_F(RoadTest, HarvstThenImportThenInquiryThenPostrakFindsTheMessages) {
    const auto swap = olxMessage("Lantern Hill BBS", "10-14-92 21:07", "1201", "Marta Quayle", "All",
                                 "Seed swap this Saturday", "Gardeners' Corner", "The seed swap is on again.");
    const auto frost = olxMessage("Lantern Hill BBS", "10-14-92 22:00", "1203", "Ina Farrow", "All",
                                  "Frost dates for the hill", "Gardeners' Corner", "Cover the lettuce.");
    const auto reply = olxMessage("Lantern Hill BBS", "10-14-92 22:31", "1207", "Tobias Wren", "Marta Quayle",
                                  "Re: Seed swap this Sat.", "Gardeners' Corner", "I will bring beans.");
    testsupport::writeFile(scratch / "reader" / "SAVED.TXT", dosText(join({swap, frost, reply})));

    // 1. harvst files the messages as 921015.LNH, packs them, writes the records.
    {
        screenlib::ScriptedBackend k;
        screenlib::Machine mm{k};
        converter::Harvst h{mm};
        k.type("921015.LNH").enter().type("Y");
        k.child("\r").child(" ");  // the archive comment, the batch's pause
        k.type("k").type("k");
        ASSERT_TRUE(testsupport::runsToEnd([&] { h.run(); }));
    }
    ASSERT_EQ(recordsOf(readFile(scratch / "dbdata" / "A4-in.txt")).size(), 3u);
    fsys::remove(scratch / "work" / "921015.LNH");  // only the archive has it now

    // 2. hdrbase imports the records and writes the inquiry file for "seed".
    Outcome r = hdrbase({"import"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = hdrbase({"inquiry", "subject:seed"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(scratch / "dbdata" / "INQUIRY.TXT"), "921015.LNH    1201 \r\n921015.LNH    1207 \r\n");

    // 3. postrak works through the inquiry file onto the disk without a key.
    settings.INMODE = 2;
    settings.OUTMODE = 3;
    writeSettings();
    finder::Postrak p{m};
    keys.type("G");
    testsupport::runsToEnd([&] { p.run(); });
    EXPECT_GE(keys.findFrame("End of run."), 0);
    const std::string from = "ptrktemp\\921015.LNH  \r\n";
    EXPECT_EQ(readFile(scratch / "work" / "outfile.txt"), from + dosText(swap) + from + dosText(reply));
}

}  // namespace
