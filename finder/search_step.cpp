// The search of one message: the unzip batch, the scan into the output route, the clean-up.
#include <functional>

#include "finder/postrak.h"
#include "messages/message_scan.h"
#include "screenlib/file_lines.h"
#include "screenlib/host/blanks.h"
#include "screenlib/host/cp437.h"

namespace finder {

namespace {

constexpr const char* kTempDir = "ptrktemp";

class RouteSink final : public messages::MessageSink {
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
    name = screenlib::withoutTrailingBlanks(name);
    if (name.empty() || name == "." || name == "..") return false;
    if (screenlib::holdsControlCharacter(name)) return false;
    return name.find_first_of("\\/:*?") == std::string_view::npos;
}

}  // namespace

Step Postrak::searchMessage() {
    m.mkdir(kTempDir);  // an existing directory (error 75) is passed over
    const std::string extractedPath = std::string(kTempDir) + "\\" + uniqueName;
    const std::string wanted = messages::wantedNumber(requestedNumber);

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
    // Keep the spacing: the batch file has always held two blanks after the
    // directory and one at the end of this line.
    const std::string unzipLine =
        s.PACKERPATH + "\\pkunzip " + s.ZIPPATH + s.ZIPNAME + " " + kTempDir + "\\  " + uniqueName + " -o ";
    m.runBatch(kBatchFileNumber, s.WORKDIR + "\\zipq", {unzipLine});

    m.open(kExtractedFileNumber, extractedPath, screenlib::FileMode::Input);  // missing: the file-not-found dialog
    screenlib::FileLines in(m, kExtractedFileNumber);
    RouteSink out;
    out.onStart = [&] { routeStart(extractedPath); };
    out.onLine = [&](const std::string& text) { routeLine(text); };
    out.onEnd = [&](const std::string& text) { routeEnd(text); };
    if (messages::findMessage(in, wanted, out) == messages::ScanResult::NotFound) {
        m.color(s.ALARMCOLOR);
        m.printLine("Message number " + wanted + " not found.");
        m.color(s.HICOLOR);
        m.printLine("Press any key to search for next message.");
    }
    return cleanUp(extractedPath);
}

Step Postrak::cleanUp(const std::string& extractedPath) {
    m.close(kBatchFileNumber);
    m.close(kExtractedFileNumber);
    m.close(kOutputFileNumber);
    if (plainName(uniqueName)) m.kill(extractedPath);
    m.rmdir(kTempDir);  // not empty (error 75): passed over, the directory stays
    return Step::AfterSearch;
}

}  // namespace finder
