// The header records of the converter: any five lines as a header block of
// either layout, any unique name and reader code. The input is split at line
// feeds: the unique name, the reader code, then the block; the rest of it is
// a saved-messages file for the header block finder.
#include <algorithm>
#include <cstring>

#include "fuzz_support.h"
#include "messages/header_record.h"
#include "screenlib/host/line_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto nextLine = [&input] {
        const std::size_t lf = input.find('\n');
        std::string line(input.substr(0, lf));
        input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
        return line;
    };
    const std::string uniqueName = nextLine();
    const std::string code = nextLine();
    messages::HeaderBlock block;
    for (std::string& line : block) line = nextLine();

    double reader = 0;
    if (code.size() >= sizeof reader) {
        std::memcpy(&reader, code.data(), sizeof reader);  // any double, NaN and infinities too
    } else {
        reader = std::strtod(code.c_str(), nullptr);
    }
    for (auto format : {messages::ReaderFormat::Olx, messages::ReaderFormat::BlueWave}) {
        (void)messages::isMarkerLine(block[0], format);
        const std::string record = messages::headerRecord(uniqueName, block, format);
        FUZZ_CHECK(record.size() == messages::kRecordLength);
        FUZZ_CHECK(record.back() == ' ');
        FUZZ_CHECK(record.compare(0, std::min<std::size_t>(12, uniqueName.size()), uniqueName, 0, 12) == 0);
    }
    if (auto format = messages::readerFormat(reader)) {
        FUZZ_CHECK(reader >= -0.5 && reader <= 255.5);
        (void)messages::headerRecord(uniqueName, block, *format);
    }

    // The block finder reads the rest through as the file layer's lines: every
    // block it gives starts with a marker line of its layout, and a file that
    // ends inside a block is its own condition, raised only at the file's end.
    screenlib::LineReader lines([rest = input](char* into, std::size_t room) mutable {
        const std::size_t n = std::min(room, rest.size());
        std::memcpy(into, rest.data(), n);
        rest.remove_prefix(n);
        return n;
    });
    try {
        while (const auto format = messages::nextHeaderBlock(lines, messages::MarkerTest::either(), block))
            FUZZ_CHECK(messages::isMarkerLine(block[0], *format));
    } catch (const messages::BlockCutShort&) {
        FUZZ_CHECK(lines.atEnd());
    }
    return 0;
}
