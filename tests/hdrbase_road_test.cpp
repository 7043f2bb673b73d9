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

// The road with the text: harvst files saved messages of both layouts,
// import --archive indexes them, and show --raw QUERY writes, byte for byte,
// what inquiry QUERY and then postrak with disk output write.
TEST_F(RoadTest, ShowRawIsWhatInquiryAndPostrakWrite) {
    const auto swap = olxMessage("Lantern Hill BBS", "10-14-92 21:07", "1201", "Marta Quayle", "All",
                                 "Seed swap this Saturday", "Gardeners' Corner", "The seed swap is on again.");
    // A message of one line and one whose last line has no line end.
    const auto brief = olxMessage("Lantern Hill BBS", "10-14-92 22:00", "1203", "Ina Farrow", "All",
                                  "Frost dates", "Gardeners' Corner", "");
    const auto reply = olxMessage("Lantern Hill BBS", "10-14-92 22:31", "1207", "Tobias Wren", "Marta Quayle",
                                  "Re: Seed swap this Sat.", "Gardeners' Corner", "I will bring beans.\r\nAnd peas.");
    const auto radio = bwMessage("CEDAR HOLLOW - RADIO", "217", "11-02-92", "19:45", "Pavel Ostrow", "All",
                                 "Antenna for the attic", "A dipole of copper wire, caf\x82 style.");
    const auto books = bwMessage("CEDAR HOLLOW - BOOKS", "58", "11-03-92", "08:02", "Hollis Brand", "All",
                                 "Book circle", "The seed catalogue as a novel.");
    const std::string olxText = dosText(join({swap, brief, reply}));
    const std::string bwText = dosText(join({radio, books}));
    const struct {
        const char* name;
        std::string text;
        int reader;
    } files[] = {{"921015.LNH", olxText, 1}, {"921102.CDR", bwText.substr(0, bwText.size() - 2), 2}};
    for (const auto& f : files) {
        settings.READER = static_cast<float>(f.reader);
        writeSettings();
        testsupport::writeFile(scratch / "reader" / "SAVED.TXT", f.text);
        screenlib::ScriptedBackend k;
        screenlib::Machine mm{k};
        converter::Harvst h{mm};
        k.type(f.name).enter().type("Y");
        k.child("\r").child(" ");
        k.type("k").type("k");
        ASSERT_TRUE(testsupport::runsToEnd([&] { h.run(); }));
        fsys::remove(scratch / "work" / f.name);
    }
    Outcome r = hdrbase({"import", "--archive"});
    ASSERT_EQ(r.status, 0) << r.err;

    settings.INMODE = 2;
    settings.OUTMODE = 3;
    writeSettings();
    for (const char* query : {"seed", "body:seed", "number:1203", "*", "body:(dipole OR peas)", "body:bring NOT from:ina"}) {
        SCOPED_TRACE(query);
        const fsys::path outfile = scratch / "work" / "outfile.txt";
        fsys::remove(outfile);
        r = hdrbase({"inquiry", query});
        ASSERT_EQ(r.status, 0) << r.err;
        {
            screenlib::ScriptedBackend k;
            screenlib::Machine mm{k};
            finder::Postrak p{mm};
            k.type("G");
            testsupport::runsToEnd([&] { p.run(); });
            EXPECT_GE(k.findFrame("End of run."), 0);
        }
        const Outcome shown = hdrbase({"show", "--raw", query});
        EXPECT_EQ(shown.status, 0) << shown.err;
        EXPECT_EQ(shown.err, "");
        EXPECT_EQ(shown.out, readFile(outfile));
        EXPECT_NE(shown.out, "");
    }
    // As text: UTF-8, an empty line between messages.
    r = hdrbase({"show", "body:cafe OR number:1203"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string briefText = hdrbase({"show", "number:1203"}).out;
    EXPECT_EQ(briefText.find('\r'), std::string::npos);
    EXPECT_NE(r.out.find(briefText + "\n\xe2\x94\x80 Area: CEDAR HOLLOW - RADIO"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("A dipole of copper wire, caf\xc3\xa9 style.\n"), std::string::npos) << r.out;
}

}  // namespace
