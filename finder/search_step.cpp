// The search of one message: the unzip batch, the scan into the output route, the clean-up.
#include "finder/output_route.h"
#include "finder/postrak.h"
#include "messages/inquiry_entry.h"
#include "messages/message_scan.h"
#include "screenlib/file_lines.h"
#include "screenlib/host/cp437.h"
#include "screenlib/host/unique_name.h"

namespace finder {

namespace {

using messages::kUnpackDirectory;

// The unique file name may come from the inquiry file. Only a name that the
// rule lets through is unpacked, opened and deleted: one that could reach
// outside the temporary directory, name several members, split the unzip line
// (a blank, a line feed) or be taken for an option counts as a file the
// archive did not yield.
bool fetchable(std::string_view name) { return !screenlib::uniqueNameFault(name); }

}  // namespace

Step Postrak::searchMessage() {
    // Decided before anything is made or run for the name: a refused name
    // leaves no temporary directory and writes no unzip batch.
    const bool refused = !fetchable(uniqueName);
    if (!refused) m.mkdir(kUnpackDirectory);  // an existing directory (error 75) is passed over
    const std::string extractedPath = messages::extractedPath(uniqueName);
    const std::string wanted = messages::wantedNumber(requestedNumber);

    m.cls();
    m.locate(12, 8);
    m.color(s.FGCOLOR);
    m.printLine("Searching for file " + screenlib::caretForm(uniqueName) + " containing message number " + wanted);
    m.locate(22, 1);  // the unzip program writes from here

    if (refused) {
        m.raise(screenlib::err::FileNotFound);  // the file-not-found dialog, which never comes back
        return cleanUp(extractedPath);
    }
    // Keep the spacing: the batch file has always held two blanks after the
    // directory and one at the end of this line.
    const std::string unzipLine =
        s.PACKERPATH + "\\pkunzip " + s.ZIPPATH + s.ZIPNAME + " " + kUnpackDirectory + "\\  " + uniqueName + " -o ";
    m.runBatch(kBatchFileNumber, s.WORKDIR + "\\zipq", {unzipLine});

    m.open(kExtractedFileNumber, extractedPath, screenlib::FileMode::Input);  // missing: the file-not-found dialog
    screenlib::FileLines in(m, kExtractedFileNumber);
    const auto route = outputRoute(m, s, extractedPath, diskOutputPath());
    if (messages::findMessage(in, wanted, *route) == messages::ScanResult::NotFound) {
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
    if (fetchable(uniqueName)) m.kill(extractedPath);
    m.rmdir(kUnpackDirectory);  // not empty (error 75): passed over, the directory stays
    return Step::AfterSearch;
}

}  // namespace finder
