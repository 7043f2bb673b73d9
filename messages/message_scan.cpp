// The message search: the window scan and the copy of the matched message.
#include "messages/message_scan.h"

#include <algorithm>
#include <utility>


namespace messages {

std::string wantedNumber(std::string_view requested) {
    std::string wanted(kNumberWidth, ' ');
    wanted.replace(0, std::min(requested.size(), kNumberWidth), requested.substr(0, kNumberWidth));
    return wanted;
}

std::string numberAt(std::string_view line, std::size_t column) {
    std::string found;
    if (line.size() >= column) found = line.substr(column - 1, kNumberWidth);
    found.resize(kNumberWidth, ' ');
    return found;
}

ScanResult findMessage(screenlib::LineSource& in, std::string_view wanted, MessageSink& out) {
    using enum ReaderFormat;
    // Window lines 1 (oldest) to 3 (newest). The spill line receives window line 1
    // at every advance; its buffer is then reused for the next line read.
    std::string w1, w2, w3, spill;
    for (std::string* slot : {&w1, &w2, &w3}) {
        if (in.atEnd()) return ScanResult::ShortFile;
        slot->assign(in.nextLine());
    }
    auto advance = [&] {
        std::swap(spill, w1);
        std::swap(w1, w2);
        std::swap(w2, w3);
    };

    ReaderFormat format;
    for (;;) {
        if (isMarkerLine(w2, Olx)) {
            if (numberAt(w3, numberColumn(Olx)) == wanted) {
                format = Olx;
                break;
            }
        } else if (isMarkerLine(w1, BlueWave)) {
            if (numberAt(w2, numberColumn(BlueWave)) == wanted) {
                format = BlueWave;
                break;
            }
        }
        advance();
        if (in.atEnd()) return ScanResult::NotFound;
        w3.assign(in.nextLine());
    }

    // The copy. `held` counts the window lines that hold lines of the file: 3
    // until the file ends, then the window drains, so that the lines after the
    // last one read are still written unless they begin a following header. A
    // BlueWave header ends a message of either layout; an OLX one ends only an
    // OLX message.
    out.start();
    int held = 3;
    for (;;) {
        if (held == 1) break;
        out.line(w1);
        advance();
        if (held == 3 && !in.atEnd())
            w3.assign(in.nextLine());
        else
            --held;
        const bool blueWaveNext = held >= 2 && isMarkerLine(w2, BlueWave);
        const bool olxNext = format == Olx && held == 3 && isMarkerLine(w3, Olx);
        if (blueWaveNext || olxNext) break;
    }
    out.end(w1);
    return ScanResult::Found;
}

}  // namespace messages
