// The settings of the current directory, the database they name and the inquiry file.
#include "hdrbase/work_area.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "hdrbase/database.h"
#include "hdrbase/import.h"
#include "hdrbase/record.h"
#include "messages/inquiry_entry.h"
#include "screenlib/host/blanks.h"
#include "screenlib/host/dospath.h"
#include "screenlib/host/errors.h"
#include "screenlib/host/file_table.h"

namespace hdrbase {

namespace {

// Turns a settings record into the places it names and writes the inquiry file there. The record
// from workAreaSettings goes to databasePath for the database, and through inquiryDosPath to both
// inquiryFileName and writeInquiryFile, so the file reported and the file written are built from
// the same two items. Host errors caught on the way become a Failure that names the file or
// directory concerned. No state is kept between calls.
constexpr int kInquiryFile = 1;

// True when the file is empty or missing, or its last line is ended (a
// carriage return ends a line; a line feed alone does not).
bool endsWithLineEnd(const std::string& dosPath) {
    // Opened at the end, so that the first tellg gives the size.
    std::ifstream in(screenlib::dospath::resolve(dosPath), std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0) return true;
    const std::streamoff size = in.tellg();
    char tail[2] = {0, 0};
    const std::streamoff n = std::min<std::streamoff>(size, 2);
    in.seekg(size - n);
    // The bytes are set flush right, so the last one is in tail[1] even when the file has a single
    // byte and tail[0] stays 0. A file ending in "A\r\n" gives '\r', '\n' and passes; one ending
    // in "A\n" gives 'A', '\n' and does not.
    in.read(tail + 2 - n, n);
    return tail[1] == '\r' || (tail[0] == '\r' && tail[1] == '\n');
}

std::string inquiryDosPath(const messages::Settings& s) {
    const std::string name = std::string(screenlib::withoutTrailingBlanks(s.INQFILE));
    if (name.empty()) throw Failure("cannot name the inquiry file", "INQFILE in postrak.set is empty");
    return s.DBDATAPATH + "\\" + name;
}

}  // namespace

std::string currentDirectory() {
    // With the error code nothing is thrown here, so a Failure being worded can still use the
    // name.
    std::error_code ec;
    const auto here = std::filesystem::current_path(ec);
    return ec ? std::string(".") : here.string();
}

messages::Settings workAreaSettings(const std::string& whereItRuns) {
    messages::Settings s;
    try {
        // Fills `s` in place: after a throw it still holds the items read so far, and the handler
        // looks through them.
        messages::readSettingsFile(s);
        return s;
    } catch (const screenlib::HostError& e) {
        std::string why = screenlib::errorMessage(e.number);
        const std::string_view item = messages::controlCharacterItem(s);
        // Both tests are needed: a read that broke off for another reason may also have stored an
        // item with a control character, and that is not why it failed.
        if (e.number == screenlib::err::IllegalFunctionCall && !item.empty())
            why = "its item " + std::string(item) + " holds a control character";
        else if (e.number == screenlib::err::FileNotFound)
            why += " (" + whereItRuns + "; an example is " + messages::exampleSettingsPath() + ")";
        throw Failure("cannot read the settings file " + std::string(messages::kSettingsFile) + " in " + currentDirectory(),
                      why);
    }
}

std::string databasePath(const messages::Settings& s) {
    std::string dir;
    try {
        dir = screenlib::dospath::resolve(s.DBDATAPATH);
    } catch (const screenlib::HostError& e) {
        throw Failure("cannot use DBDATAPATH " + s.DBDATAPATH, screenlib::errorMessage(e.number));
    }
    // An empty result stands for the current directory and is tested as ".".
    if (!screenlib::dospath::isDirectory(dir.empty() ? "." : dir))
        throw Failure("cannot use DBDATAPATH " + std::filesystem::absolute(dir.empty() ? "." : dir).string(),
                      "no such directory");
    const std::string name(screenlib::withoutTrailingBlanks(s.HEADERNAME));
    if (name.empty()) throw Failure("cannot name the database", "HEADERNAME in postrak.set is empty");
    return std::filesystem::absolute(screenlib::dospath::resolve(s.DBDATAPATH + "\\" + name + ".db")).string();
}

std::string inquiryFileName(const messages::Settings& s) { return hostName(inquiryDosPath(s)); }

InquiryWritten writeInquiryFile(const messages::Settings& s, const std::vector<std::string>& records, bool append) {
    const std::string path = inquiryDosPath(s);
    InquiryWritten w{0, hostName(path), {}};
    // One entry per message: postrak finds a file's message by its number alone.
    std::vector<std::string> entries;
    std::set<std::string> seen;
    for (const auto& r : records) {
        if (const auto why = nameRefusal(r)) {
            w.passedOver.push_back("passed over the record of message " + pcText(entryBytes(r, kNumber)) + ": " + *why);
            continue;
        }
        // Duplicates are judged by the finished line, so two records with the same file name and
        // number give one entry even when their other columns differ.
        std::string entry = messages::inquiryLine(r, entryBytes(r, kNumber));
        // The set takes a copy, which is why the line can be moved into the list afterwards.
        if (seen.insert(entry).second) entries.push_back(std::move(entry));
    }
    // Must stay ahead of the open, which in replace mode would put an empty file in place of the
    // old one.
    if (entries.empty()) return w;
    try {
        screenlib::FileTable files;
        files.open(kInquiryFile, path, append ? screenlib::FileMode::AppendAtomic : screenlib::FileMode::OutputLocked);
        // A last line without its line end would run on into the first entry added.
        if (append && !endsWithLineEnd(path)) files.write(kInquiryFile, "");
        for (const auto& e : entries) files.write(kInquiryFile, e);
        files.close(kInquiryFile);
    } catch (const screenlib::HostError& e) {
        throw Failure("cannot write the inquiry file " + w.where, screenlib::errorMessage(e.number));
    }
    // Counted only once the file is closed without an error.
    w.entries = entries.size();
    return w;
}

std::string extractedPathOf(const std::string& record) {
    // Built and read back, so that the name has the form a reader of the line gets: all 12
    // columns, blanks included. "MAIL.ZIP" is followed by four blanks in the path.
    const auto entry = messages::inquiryEntry(messages::inquiryLine(record, entryBytes(record, kNumber)));
    return messages::extractedPath(entry ? entry->uniqueName : std::string());
}

std::string inquiryReport(const InquiryWritten& w, bool append) {
    return std::to_string(w.entries) + (w.entries == 1 ? " entry" : " entries") + (append ? " added to " : " written to ") +
           w.where + ".\npostrak finds those messages with input from the inquiry file: in its main menu press I, then F," +
           " then G.\n";
}

}  // namespace hdrbase
