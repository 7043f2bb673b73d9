// What the list does with the chosen messages: the inquiry file for postrak,
// the printer and the output file, with the bytes of postrak's own routes.
#include "hdrbase/work_area.h"
#include "postview/postview.h"
#include "routes/message_routes.h"
#include "screenlib/host/blanks.h"
#include "screenlib/host/file_table.h"

namespace postview {

namespace {

std::string messagesWord(std::size_t n) { return std::to_string(n) + (n == 1 ? " message" : " messages"); }

}  // namespace

Step Postview::writeInquiry() {
    if (rows().size() == 0) return Step::List;
    const auto records = chosen();
    hdrbase::InquiryWritten w;
    try {
        w = hdrbase::writeInquiryFile(s, records, false);
    } catch (const hdrbase::Failure& f) {
        note(f.what_failed() + ": " + f.what(), true);
        return Step::List;
    }
    if (w.entries == 0) {
        note(w.passedOver.empty() ? "Nothing written." : w.passedOver.front(), true);
        return Step::List;
    }
    // The file as the settings name it, which is shorter than its host path.
    note(std::to_string(w.entries) + (w.entries == 1 ? " entry" : " entries") + " written to " + s.DBDATAPATH + "\\" +
             std::string(screenlib::withoutBlanksAround(s.INQFILE)) + "; in postrak: I, F, G finds them.",
         false);
    return Step::List;
}

// Each message as postrak's printer route sends it: the unpacked file's path,
// the message's lines, one print job a message.
Step Postview::printChosen() {
    if (rows().size() == 0) return Step::List;
    std::size_t done = 0;
    for (const auto& r : chosen()) {
        std::vector<std::string> lines;
        try {
            lines = text_->lines(r);
        } catch (const hdrbase::Failure& f) {
            note(messagesWord(done) + " printed; " + f.what_failed() + ": " + f.what(), true);
            return Step::List;
        }
        routes::PrinterRoute route(m, hdrbase::extractedPathOf(r));
        routes::sendWhole(route, lines);
        ++done;
    }
    note(messagesWord(done) + " printed.", false);
    return Step::List;
}

// Each message as postrak's disk route appends it to the output file: the
// unpacked file's path, then the message's lines.
Step Postview::appendChosen() {
    if (rows().size() == 0) return Step::List;
    m.color(s.FGCOLOR, s.BGCOLOR);
    clearRow(kListNoteRow);
    m.locate(kListNoteRow, 1);
    m.color(s.HICOLOR);
    const auto path = m.inputText("Append to the output file", messages::defaultOutputPath(s));
    if (!path || path->empty()) return Step::List;
    const auto records = chosen();
    m.open(kOutputFileNumber, *path, screenlib::FileMode::Append);
    std::size_t done = 0;
    for (const auto& r : records) {
        std::vector<std::string> lines;
        try {
            lines = text_->lines(r);
        } catch (const hdrbase::Failure& f) {
            m.close(kOutputFileNumber);
            note(messagesWord(done) + " appended to " + *path + "; " + f.what_failed() + ": " + f.what(), true);
            return Step::List;
        }
        routes::DiskRoute route(m, kOutputFileNumber, hdrbase::extractedPathOf(r));  // into the file opened above
        routes::sendWhole(route, lines);
        ++done;
    }
    m.close(kOutputFileNumber);
    note(messagesWord(done) + " appended to " + *path + ".", false);
    return Step::List;
}

}  // namespace postview
