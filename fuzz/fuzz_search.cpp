// The message scan over a saved-messages file of any bytes. The first five
// bytes are the wanted number; the rest is the file, read as the finder reads it.
// The walk over every message of the same bytes: each message whose number
// no other header has is what the scan copies for that number, and its bytes
// read again give the same lines.
#include "fuzz_support.h"
#include <map>
#include <vector>

#include "messages/message_scan.h"
#include "screenlib/host/line_reader.h"
#include "screenlib/file_lines.h"
#include "screenlib/machine.h"
#include "screenlib/scripted/scripted_backend.h"

namespace {

// Thrown by the error handler set below, so that a raised error ends the scan at once and reaches
// the catch with its number.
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

// The lines of `bytes` by the file layer's rules, each ended by a line feed;
// with `walk`, each line shown to it with its place.
std::string linesOf(std::string_view bytes, messages::MessageWalk* walk = nullptr) {
    std::size_t at = 0;
    screenlib::LineReader reader([&](char* into, std::size_t room) {
        const std::size_t n = std::min(room, bytes.size() - at);
        std::copy_n(bytes.data() + at, n, into);
        at += n;
        return n;
    });
    std::string out;
    while (!reader.atEnd()) {
        const std::uint64_t start = reader.offset();
        const std::string_view line = reader.nextLine();
        if (walk) walk->line(line, start, reader.offset());
        out.append(line).push_back('\n');
    }
    if (walk) walk->end();
    return out;
}

class Copy final : public messages::MessageSink {
public:
    std::string text;
    void start() override {}
    void line(const std::string& l) override { text += l + "\n"; }
    void end(const std::string& l) override { text += l + "\n"; }
};

class BytesSource final : public screenlib::LineSource {
public:
    explicit BytesSource(std::string_view bytes)
        : bytes_(bytes), reader_([this](char* into, std::size_t room) {
              const std::size_t n = std::min(room, bytes_.size());
              std::copy_n(bytes_.data(), n, into);
              bytes_.remove_prefix(n);
              return n;
          }) {}
    bool atEnd() override { return reader_.atEnd(); }
    std::string_view nextLine() override { return reader_.nextLine(); }

private:
    std::string_view bytes_;
    screenlib::LineReader reader_;
};

void checkWalk(std::string_view file) {
    std::vector<messages::MessageSpan> spans;
    messages::MessageWalk walk([&](messages::MessageSpan& s) { spans.push_back(s); }, 1u << 20);
    linesOf(file, &walk);
    std::map<std::string, int> numbers;
    for (const auto& s : spans) ++numbers[s.number];
    int checked = 0;
    for (const auto& s : spans) {
        FUZZ_CHECK(s.offset <= file.size() && s.length <= file.size() - s.offset && s.length > 0);
        if (numbers[s.number] != 1 || !s.scanFinds || ++checked > 20) continue;
        BytesSource in(file);
        Copy copy;
        FUZZ_CHECK(messages::findMessage(in, s.number, copy) == messages::ScanResult::Found);
        FUZZ_CHECK(!s.cut && s.lines == copy.text);
        FUZZ_CHECK(linesOf(file.substr(s.offset, s.length)) == copy.text);
    }
}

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
    checkWalk(input.substr(std::min(size, messages::kNumberWidth)));
    return 0;
}
