// The message search: unzip batch, window scan, copy, clean-up.
#include "finder/search.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "finder/postrak.h"
#include "screenlib/host/cp437.h"

namespace finder {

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

ScanResult findMessage(LineSource& in, std::string_view wanted, std::string_view areaMark, MessageSink& out) {
    // Window lines 1 (oldest) to 3 (newest). The spill line receives window line 1
    // at every advance; its buffer is then reused for the next line read.
    std::string w1, w2, w3, spill;
    for (std::string* slot : {&w1, &w2, &w3}) {
        if (in.atEnd()) return ScanResult::ShortFile;
        in.read(*slot);
    }
    auto advance = [&] {
        std::swap(spill, w1);
        std::swap(w1, w2);
        std::swap(w2, w3);
    };

    int format = 0;
    for (;;) {
        if (beginsWith(w2, kBbsMarker)) {
            if (numberAt(w3, 44) == wanted) {
                format = 1;
                break;
            }
        } else if (beginsWith(w1, areaMark)) {
            if (numberAt(w2, 9) == wanted) {
                format = 2;
                break;
            }
        }
        advance();
        if (in.atEnd()) return ScanResult::NotFound;
        in.read(w3);
    }

    // The copy. `held` counts the window lines that hold lines of the file: 3
    // until the file ends, then the window drains, so that the lines after the
    // last one read are still written unless they begin a following header.
    out.start();
    int held = 3;
    for (;;) {
        if (held == 1) break;
        out.line(w1);
        advance();
        if (held == 3 && !in.atEnd())
            in.read(w3);
        else
            --held;
        const bool areaNext = held >= 2 && beginsWith(w2, areaMark);
        const bool bbsNext = format == 1 && held == 3 && beginsWith(w3, kBbsMarker);
        if (areaNext || bbsNext) break;
    }
    out.end(w1);
    return ScanResult::Found;
}

bool MachineFileSource::atEnd() { return m_.eof(number_); }
void MachineFileSource::read(std::string& line) { line = m_.lineInput(number_); }

namespace {

constexpr const char* kTempDir = "ptrktemp";

class RouteSink final : public MessageSink {
public:
    std::function<void()> onStart;
    std::function<void(const std::string&)> onLine, onEnd;
    void start() override { onStart(); }
    void line(const std::string& text) override { onLine(text); }
    void end(const std::string& text) override { onEnd(text); }
};

// The unique file name may come from the inquiry file. The unzip program
// unpacks members under their plain names only, so only a single plain name
// is unpacked, opened and deleted: anything that could reach outside the
// temporary directory or name several files (a drive, a directory, "..",
// wildcards) counts as a file the archive did not yield. So does a name with
// a control character: a line feed does not end an inquiry-file line, but in
// the unzip line it would end the command and start another.
bool plainName(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.empty() || name == "." || name == "..") return false;
    if (screenlib::holdsControlCharacter(name)) return false;
    return name.find_first_of("\\/:*?") == std::string_view::npos;
}

}  // namespace

Step Postrak::searchStart() {
    m.mkdir(kTempDir);  // an existing directory (error 75) is passed over
    const std::string extractedPath = std::string(kTempDir) + "\\" + uniqueName;
    const std::string wanted = wantedNumber(requestedNumber);

    m.cls();
    m.locate(12, 8);
    m.color(s.FGCOLOR);
    m.printLine("Searching for file " + uniqueName + " containing message number " + wanted);
    m.locate(22, 1);  // the unzip program writes from here

    // Decided before the unzip batch is written, so that nothing runs for it.
    if (!plainName(uniqueName)) {
        m.raise(screenlib::err::FileNotFound);  // the file-not-found dialog, which never comes back
        return cleanUp(extractedPath);
    }
    const std::string unzipLine =
        s.PACKERPATH + "\\pkunzip " + s.ZIPPATH + s.ZIPNAME + " " + kTempDir + "\\  " + uniqueName + " -o ";
    m.runBatch(1, s.WORKDIR + "\\zipq", {unzipLine});

    m.open(2, extractedPath, screenlib::FileMode::Input);  // missing: the file-not-found dialog
    MachineFileSource in(m, 2);
    RouteSink out;
    out.onStart = [&] { routeStart(extractedPath); };
    out.onLine = [&](const std::string& text) { routeLine(text); };
    out.onEnd = [&](const std::string& text) { routeEnd(text); };
    if (findMessage(in, wanted, AREAMARK, out) == ScanResult::NotFound) {
        m.color(s.ALARMCOLOR);
        m.printLine("Message number " + wanted + " not found.");
        m.color(s.HICOLOR);
        m.printLine("Press any key to search for next message.");
    }
    return cleanUp(extractedPath);
}

Step Postrak::cleanUp(const std::string& extractedPath) {
    m.close(1);
    m.close(2);
    m.close(3);
    if (plainName(uniqueName)) m.kill(extractedPath);
    m.rmdir(kTempDir);  // not empty (error 75): passed over, the directory stays
    return Step::Continuation;
}

}  // namespace finder
