// The message scan over a saved-messages file of any bytes. The first five
// bytes are the wanted number; the rest is the file, read as the finder reads it.
#include "fuzz_support.h"
#include "messages/message_scan.h"
#include "screenlib/file_lines.h"
#include "screenlib/machine.h"
#include "screenlib/scripted/scripted_backend.h"

namespace {

struct Raised {
    int number;
};

class Collect final : public messages::MessageSink {
public:
    int starts = 0, ends = 0, lines = 0;
    bool lineAfterEnd = false;
    void start() override { ++starts; }
    void line(const std::string&) override {
        if (ends) lineAfterEnd = true;
        ++lines;
    }
    void end(const std::string&) override { ++ends; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::scratchDir();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string wanted = messages::wantedNumber(input.substr(0, messages::kNumberWidth));
    FUZZ_CHECK(wanted.size() == messages::kNumberWidth);
    fuzzsupport::writeScratchFile("SAVED.TXT", input.substr(std::min(size, messages::kNumberWidth)));

    screenlib::ScriptedBackend keys;
    screenlib::Machine m{keys};
    m.setErrorHandler([](int n) { throw Raised{n}; });
    m.open(3, "SAVED.TXT", screenlib::FileMode::Input);
    screenlib::FileLines source(m, 3);
    Collect sink;
    messages::ScanResult result = messages::ScanResult::ShortFile;
    try {
        result = messages::findMessage(source, wanted, sink);
    } catch (const Raised& r) {
        std::fprintf(stderr, "the scan raised error %d\n", r.number);
        FUZZ_CHECK(!"reading a file that is there raised an error");
    }
    m.closeAll();
    if (result == messages::ScanResult::Found) {
        FUZZ_CHECK(sink.starts == 1 && sink.ends == 1 && !sink.lineAfterEnd);
    } else {
        FUZZ_CHECK(sink.starts == 0 && sink.ends == 0 && sink.lines == 0);
    }
    return 0;
}
