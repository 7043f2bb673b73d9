// The Documentation menu, the listing of the document file, and a missing one.
#include "finder_menus_fixture.h"
#include "support/scoped_env.h"

using messages::settingsText;
using testsupport::readFile;
using testsupport::writeFile;

namespace {
// Checks the Documentation menu, which lists the document file on the screen for S or on the
// printer for P. Most tests write a small document into the work directory, queue D and a device
// key, and look at the frames recorded at the waits. The key that ends a listing is passed on to
// the main menu, while the key that closes the missing-file report is used up there. The last test
// runs no menu and checks the form of the shipped document itself.
class DocumentationMenuTest : public menutest::MenuTest {
protected:
    // Short paths, so that the report's rows hold the document's whole name.
    DocumentationMenuTest() { useShortPaths(); }
    void writeDocument(const std::string& text) { writeFile(scratch / "work" / "postrak.doc", text); }
};
}  // namespace

TEST_F(DocumentationMenuTest, ScreenListingThenTheMainMenuReadsTheKeyOfTheLastWait) {
    // The form feed has a line to itself. The screen listing leaves that line out, so the second
    // text line follows directly on row 3.
    writeDocument("First line\r\n\f\r\nSecond line\r\n");
    for (const char* s : {"S", "s"}) {
        // The key that ends the listing acts in the main menu at once: D opens
        // the Documentation menu again.
        keys.type("D").type(s).type("d");
        ASSERT_FALSE(run());
        const auto& listed = frameWith("First line");
        EXPECT_EQ(rowTrim(listed, 1), "");
        EXPECT_EQ(rowTrim(listed, 2), "First line");
        EXPECT_EQ(rowTrim(listed, 3), "Second line");
        EXPECT_EQ(rowTrim(listed, 4), "");
        EXPECT_EQ(cell(listed, 2, 1).fg(), settings.FGCOLOR) << "in the colours the menu left";
        expectText(shown(), 8, 27, "Documentation Menu", settings.HICOLOR);
        EXPECT_EQ(keys.findFrame("Must press"), -1);
    }
    keys.type("Ds").type("x");
    EXPECT_TRUE(run()) << "X ends the program from the listing's last wait";
    keys.type("Ds").type("q").elapse(3);
    ASSERT_FALSE(run());
    EXPECT_NE(keys.findFrame("Must press I,O,D,C, X or G. Try again."), -1);
    EXPECT_EQ(stored(), settingsText(settings));
}

TEST_F(DocumentationMenuTest, PrinterListingSendsEveryLineFormFeedsIncluded) {
    const auto lpt = scratch / "lpt1.out";
    // The variable points the printer at a file, and it has to be set before the run that prints.
    const testsupport::ScopedEnv printer{"DOS_LPT1", lpt.string()};
    writeDocument("Page one\r\n\f\r\nPage two\r\n");
    keys.type("DP").type("d");
    ASSERT_FALSE(run());
    EXPECT_EQ(readFile(lpt), "Page one\r\n\f\r\nPage two\r\n");
    // The four waits are the main menu, the Documentation menu, the end of the printing, and the
    // Documentation menu that d opens again. Frame 2 is therefore the screen after printing.
    ASSERT_EQ(keys.waits(), 4u);
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(rowTrim(frame(2), r), "") << "the screen stays clear, row " << r;
    expectText(shown(), 8, 27, "Documentation Menu", settings.HICOLOR);
}

TEST_F(DocumentationMenuTest, RefusedKeyShowsTheMessageOnTheBottomLine) {
    keys.type("D\r").elapse(3);
    ASSERT_FALSE(run());
    // Row 13 is the bottom line of the menu's frame, which spans rows 7 to 13.
    expectText(frameWith("Must press S or P. Try again"), 13, 10, "Must press S or P. Try again", settings.ALARMCOLOR);
    expectFrame(shown(), 7, 8, 13, 69, settings.HICOLOR);
    EXPECT_EQ(text(shown(), 13, 10, 28), std::string(28, '\xC4')) << "the redrawn frame paints over it";
}

TEST_F(DocumentationMenuTest, MissingDocumentFileIsReportedByNameAndAKeyLeadsBack) {
    for (const char* device : {"S", "P"}) {
        // No document is written in this test. The main menu would refuse q, so the absence of a
        // refusal proves that the report took the key.
        keys.type("D").type(device).type("q");
        ASSERT_FALSE(run());
        const auto& report = frameWith("The document file cannot be read:");
        expectFrame(report, 14, 6, 22, 75, settings.ALARMCOLOR);
        expectText(report, 15, 9, "The document file cannot be read:", settings.ALARMCOLOR);
        expectText(report, 16, 9, "work\\postrak.doc", settings.HICOLOR);
        expectText(report, 21, 9, "Press any key to return to main menu.", settings.HICOLOR);
        EXPECT_EQ(keys.findFrame("Must press I,O,D,C"), -1) << "the key is taken: no refusal in the main menu";
        EXPECT_TRUE(sameMainMenu(shown(), frame(0)));
    }
}

TEST_F(DocumentationMenuTest, ShippedDocumentFileIsPagedTextOf79Columns) {
    const std::string doc = readFile(testsupport::sourceDir() / "doc" / "postrak.doc");
    ASSERT_GT(doc.size(), 10000u);
    // The loop below looks for a line end after every line, so the last line needs one as well.
    ASSERT_TRUE(doc.ends_with("\r\n"));
    int formFeeds = 0;
    std::size_t at = 0, lineNo = 0;
    while (at < doc.size()) {
        const std::size_t end = doc.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = doc.substr(at, end - at);
        ++lineNo;
        if (line == "\f") {
            ++formFeeds;
        } else {
            EXPECT_LE(line.size(), 79u) << "line " << lineNo;
            // The unsigned type keeps bytes above 127 from turning negative and failing the
            // comparison. A form feed sharing a line with text fails here, because only one
            // standing alone is counted above.
            for (unsigned char c : line) EXPECT_GE(c, 32) << "a control character on line " << lineNo;
        }
        at = end + 2;
    }
    EXPECT_GE(formFeeds, 10) << "pages for the printer";
}
