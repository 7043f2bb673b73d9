// The inquiry file: any bytes, read line by line as the finder reads it, each
// line taken as an entry (unique file name and requested number).
#include "fuzz_support.h"
#include "messages/inquiry_entry.h"
#include "messages/message_scan.h"
#include "screenlib/machine.h"
#include "screenlib/scripted/scripted_backend.h"

namespace {
struct Raised {
    int number;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::scratchDir();
    fuzzsupport::writeScratchFile("INQUIRY.TXT", {reinterpret_cast<const char*>(data), size});
    screenlib::ScriptedBackend keys;
    screenlib::Machine m{keys};
    m.setErrorHandler([](int n) { throw Raised{n}; });
    m.open(4, "INQUIRY.TXT", screenlib::FileMode::Input);
    try {
        while (!m.eof(4)) {
            const std::string line = m.lineInput(4);
            FUZZ_CHECK(line.find('\r') == std::string::npos && line.find('\0') == std::string::npos);
            const auto entry = messages::inquiryEntry(line);
            if (!entry) {
                FUZZ_CHECK(line.substr(0, 12).find_first_not_of(' ') == std::string::npos);
                continue;
            }
            FUZZ_CHECK(entry->uniqueName == line.substr(0, 12));
            FUZZ_CHECK(entry->requestedNumber.size() <= messages::kNumberWidth);
            FUZZ_CHECK(line.size() < 15 ? entry->requestedNumber.empty()
                                        : line.compare(14, entry->requestedNumber.size(), entry->requestedNumber) == 0);
            FUZZ_CHECK(messages::wantedNumber(entry->requestedNumber).size() == messages::kNumberWidth);
        }
    } catch (const Raised& r) {
        std::fprintf(stderr, "reading the inquiry file raised error %d\n", r.number);
        FUZZ_CHECK(!"reading a file that is there raised an error");
    }
    m.closeAll();
    return 0;
}
