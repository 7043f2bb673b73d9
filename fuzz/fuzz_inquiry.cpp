// The inquiry file: any bytes, read line by line as the finder reads it, each
// line taken as an entry (unique file name and requested number), each name
// judged by the rule of unique file names and shown in caret form.
#include "fuzz_support.h"
#include "messages/inquiry_entry.h"
#include "messages/message_scan.h"
#include "screenlib/host/cp437.h"
#include "screenlib/host/unique_name.h"
#include "screenlib/machine.h"
#include "screenlib/scripted/scripted_backend.h"

namespace {
struct Raised {
    int number;
};

// What the rule lets through is one word of the unzip line that the unpacker
// takes for a member's name: no blank, control character, option sign, path
// or wildcard; and a name's caret form never holds a control character.
void checkName(std::string_view name) {
    const std::string shown = screenlib::caretForm(name);
    FUZZ_CHECK(!screenlib::holdsControlCharacter(shown) && shown.find('\x7f') == std::string::npos);
    const bool plain = !screenlib::holdsControlCharacter(name) && name.find('\x7f') == std::string_view::npos;
    FUZZ_CHECK((shown == name) == plain);
    if (screenlib::uniqueNameFault(name)) return;
    std::string_view word = name.substr(0, name.find_last_not_of(' ') + 1);
    FUZZ_CHECK(!word.empty() && word.front() != '-' && word != "." && word != "..");
    FUZZ_CHECK(word.find_first_of(" \\/:*?") == std::string_view::npos && !screenlib::holdsControlCharacter(word));
}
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
            checkName(entry->uniqueName);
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
