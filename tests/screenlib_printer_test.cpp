// The printer: DOS_LPT1, the line ends after every 80 printable characters.
#include "support/scoped_env.h"
#include "support/scripted_machine.h"

using testsupport::readFile;

namespace {
// Checks the bytes that lprint sends to the file named by DOS_LPT1. The fixture points the
// variable into the scratch directory and collects error numbers in errors; tests that read the
// file call printerEndJob first.
class PrinterTest : public testsupport::ScriptedMachine {
protected:
    PrinterTest() {
        m.setErrorHandler([this](int n) { errors.push_back(n); });
    }
    testsupport::ScopedEnv env{"DOS_LPT1", (scratch / "lpt1.out").string()};
    std::vector<int> errors;
};
}  // namespace

TEST_F(PrinterTest, LinesGetCarriageReturnAndLineFeedAndBreakAfter80Printables) {
    m.lprint("short");
    // The 80th character already brings a line end and the call adds its own, so an empty line
    // follows. The 85 characters below split into 80 and 5.
    m.lprint(std::string(80, 'a'));
    m.lprint(std::string(85, 'b'));
    m.lprint("\x0c");
    m.lprint("x\ty");  // a tab is no printable character
    m.printerEndJob();
    EXPECT_EQ(readFile(scratch / "lpt1.out"), "short\r\n" + std::string(80, 'a') + "\r\n\r\n" + std::string(80, 'b') +
                                                  "\r\nbbbbb\r\n\x0c\r\nx\ty\r\n");
    EXPECT_TRUE(errors.empty());
}

TEST_F(PrinterTest, OutputIsAppended) {
    testsupport::writeFile(scratch / "lpt1.out", "before\r\n");
    m.lprint("after");
    m.printerEndJob();
    EXPECT_EQ(readFile(scratch / "lpt1.out"), "before\r\nafter\r\n");
}

TEST_F(PrinterTest, MissingDeviceIsDeviceUnavailable) {
    // The directories in this path do not exist, so the device cannot be opened and lprint raises
    // 68.
    env.set("DOS_LPT1", (scratch / "no" / "such" / "device").string());
    m.lprint("x");
    EXPECT_EQ(errors, std::vector<int>{68});
}
